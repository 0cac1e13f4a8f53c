// The Font Manager's family lookup.  A family name resolves to a family ID that TextFont takes.
// The Mac families the plug-in names are drawn with stand-ins from Debian font packages through
// one substitution table; other names resolve when a family of that name is installed.
#pragma once

#include <cstddef>

#include "toolbox/MacTypes.h"
#include "toolbox/Strings.h"

// The family ID of a family name (a Pascal string; letter case is ignored); 0 when the name is
// unknown.  Family 0 is the system font.
void GetFNum(ConstStr255Param name, SInt16* familyID);
// The family name of an ID as a Pascal string; empty for an unknown ID.
void GetFontName(SInt16 familyID, Str255 name);

namespace toolbox {

// One row of the substitution table: the Mac family, the family drawn for it and the Debian
// package that installs that family.
struct FontSubstitution {
  const char* macFamily;
  const char* standInFamily;
  const char* package;
  bool boldStandIn;       // the stand-in's bold face matches the Mac family's regular one
  bool smallCapsStandIn;  // the Mac family has small capitals for lower-case letters
  // The file name of the stand-in's regular face, for a family whose bold file is labelled
  // "Regular" too (the font database would otherwise keep one of the two for the style).
  const char* regularFile = nullptr;
};

const FontSubstitution* FontSubstitutions(std::size_t* count);
// The family ID GetFNum gives a table row's Mac family.
SInt16 FamilyIdForSubstitution(std::size_t row);

}  // namespace toolbox
