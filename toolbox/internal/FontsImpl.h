// The Qt side of the Font Manager, for the toolbox's own text drawing.  Not part of the
// plug-in's view of the platform.
#pragma once

#include <QFont>
#include <QRawFont>

#include "toolbox/MacTypes.h"

namespace toolbox {

// The font that draws family `familyID` at `pixelSize` pixels with QuickDraw face bits `face`.
// Unknown IDs draw in the system font.
QFont FontForFamily(SInt16 familyID, int pixelSize, UInt8 face);
// Whether the font draws pictures rather than outlines (colour emoji): CBLC with CBDT, sbix or COLR.
bool IsColourFont(const QRawFont& font);

}  // namespace toolbox
