// Graphics importers: decoders for pictures held in files or in memory handles.  An importer
// reports a picture's natural size without decoding it, and draws the picture through a
// scale-and-offset matrix into a 32-bit offscreen port at best quality.  Damaged, unknown or
// oversized pictures are refused with an error; nothing is allocated for them beyond the
// picture's header.
#pragma once

#include "toolbox/Files.h"
#include "toolbox/Components.h"
#include "toolbox/MacTypes.h"
#include "toolbox/QuickDraw.h"
#include "toolbox/Strings.h"

using GraphicsImportComponent = ComponentInstance;
using CodecQ = UInt32;
using Fixed = SInt32;
using Fract = SInt32;

enum : CodecQ {
  codecMinQuality = 0x000,
  codecLowQuality = 0x100,
  codecNormalQuality = 0x200,
  codecHighQuality = 0x300,
  codecMaxQuality = 0x3FF,
  codecLosslessQuality = 0x400,
};

enum : OSErr {
  couldNotResolveDataRef = -2000,
  cantFindHandler = -2003,
  invalidDataRef = -2036,
  codecErr = -8960,
  codecImageBufErr = -8961,
};

// The data handler of memory handles, and the extension atoms of a handle data reference.
enum : OSType {
  HandleDataHandlerSubType = FOUR_CHAR_CODE("hndl"),
  kDataRefExtensionFileTypeAtom = FOUR_CHAR_CODE("ftyp"),
  kDataRefExtensionMIMETypeAtom = FOUR_CHAR_CODE("mime"),
};

// An FSSpec names a file.  Here it carries the file's absolute path as NUL-terminated UTF-8.
struct FSSpec {
  UInt8 path[1024];
};
// The FSSpec of the file a reference names; fnfErr when it has gone.
OSErr FSSpecForRef(const FSRef* ref, FSSpec* spec);

// 16.16 fixed-point numbers and the 3 x 3 transformation matrix of a drawing: x' = a x + c y + tx,
// y' = b x + d y + ty with matrix[0] = {a, b, 0}, matrix[1] = {c, d, 0}, matrix[2] = {tx, ty, 1}.
constexpr Fixed fixed1 = 0x00010000;
Fixed FixRatio(SInt16 numer, SInt16 denom);
Fixed X2Fix(double x);
double Fix2X(Fixed x);
struct MatrixRecord {
  Fixed matrix[3][3];
};
void SetIdentityMatrix(MatrixRecord* m);
// Scales the matrix by (sx, sy) about the point (aboutX, aboutY).
void ScaleMatrix(MatrixRecord* m, Fixed sx, Fixed sy, Fixed aboutX, Fixed aboutY);

// Importers.  The file kind is decided from the file's contents; a memory picture is decoded
// by the decoder its file type names ('JPEG', 'PNGf', 'GIFf', 'BMPf', 'TIFF', 'WEBP' and their
// common spellings), and a file type no decoder knows gives cantFindHandler.
OSErr GetGraphicsImporterForFile(const FSSpec* theFile, ComponentInstance* gi);
// dataRef is a handle data reference (CreateHandleDataRef) and dataRefType HandleDataHandlerSubType.
// The picture's handle must stay alive while the importer is open.
OSErr GetGraphicsImporterForDataRef(Handle dataRef, OSType dataRefType, ComponentInstance* gi);

// The import limits: a picture with an edge beyond kGraphicsImportMaxEdge pixels is refused
// before decoding, and so is a decode that would take more than kGraphicsImportMaxDecodeBytes
// (a JPEG drawn smaller than its natural size decodes at about the drawn size).
constexpr int kGraphicsImportMaxEdge = 16384;
constexpr long kGraphicsImportMaxDecodeBytes = 256L * 1024 * 1024;

// The picture's size as (0, 0, height, width); an error when the header is unreadable, the
// data is damaged or the size is beyond what can be decoded (an edge above 16384 pixels).
ComponentResult GraphicsImportGetNaturalBounds(ComponentInstance gi, Rect* naturalBounds);
// Only scale-and-offset matrices are drawn; anything else is refused with unimpErr.
ComponentResult GraphicsImportSetMatrix(ComponentInstance gi, const MatrixRecord* matrix);
ComponentResult GraphicsImportSetGWorld(ComponentInstance gi, CGrafPtr port, GDHandle gdh);
ComponentResult GraphicsImportSetQuality(ComponentInstance gi, CodecQ quality);
// Decodes the picture at the size the matrix gives and draws it over the port's pixels
// (transparent parts blend with what is there; the result is opaque).  An error, with the
// port untouched, when the picture cannot be decoded whole.
ComponentResult GraphicsImportDraw(ComponentInstance gi);
// GraphicsImportDraw on a thread of its own, so that a large picture decodes beside the
// frames: returns at once (paramErr, drawing nothing, without a port set by
// GraphicsImportSetGWorld).  GraphicsImportDrawDone says whether it has finished, without
// waiting; GraphicsImportDrawResult waits for it and gives GraphicsImportDraw's result.  Until
// it has finished the importer's settings, its picture's handle and the port's pixels must not
// be touched; closing the importer waits for it.  Draws are made one at a time.
ComponentResult GraphicsImportDrawInBackground(ComponentInstance gi);
Boolean GraphicsImportDrawDone(ComponentInstance gi);
ComponentResult GraphicsImportDrawResult(ComponentInstance gi);

// A handle data reference for the picture in `dataHandle`: a new handle holding the handle's
// 4-byte token, the name as a Pascal string, then a 12-byte 'ftyp' atom when fileType is not 0
// (size, 'ftyp', type, big-endian) and a 'mime' atom when mimeTypeString is given and not empty
// (size = length + 9, 'mime', the Pascal string).  Null when a step fails.  A 64-bit handle does
// not fit the record's four bytes, so the toolbox records the handle under the token; the
// token names it until an importer has been opened from the reference.
Handle CreateHandleDataRef(Handle dataHandle, ConstStr255Param name, OSType fileType, ConstStr255Param mimeTypeString);
// The handle data reference's steps in one: an importer for the picture in `handle` of file
// type `type`, with an empty name and no MIME type.
OSErr GetGraphicsImporterForHandle(Handle handle, OSType type, ComponentInstance* gi);
