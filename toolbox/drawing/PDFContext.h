// PDF documents drawn page by page: pictures, filled and stroked shapes, and text that stays text
// in the file (found by a search, read by a text extractor) in the fonts of the QuickDraw font
// table.  Units are points (1/72 inch) from the page's top-left corner, y downward; the current
// transformation (translate, rotate) applies to everything drawn after it.
//
// Nothing is written until the document is closed: the whole file then appears at once, or, when
// it cannot be written, no file at all, and an old file of that name stays as it was.
#pragma once

#include "toolbox/Displays.h"
#include "toolbox/MacTypes.h"

struct PDFContext;
using PDFContextRef = PDFContext*;

// Whether the user's locale prints on US Letter rather than A4.
bool PDFPaperIsLetter();

// A document whose pages are pageSize points, to be written to `path` (UTF-8).  Its first page is
// begun.  Null when the size is not positive or the path is empty.
PDFContextRef PDFContextCreate(const char* path, CGSize pageSize);
// Ends the current page and begins the next.
void PDFContextNewPage(PDFContextRef context);
// The current page's trim box (where it is cut) and bleed box (how far its picture runs on), in
// the page's coordinates; written into the page so that printing programs can read them.
void PDFContextSetPageBoxes(PDFContextRef context, CGRect trim, CGRect bleed);
// Writes the file and frees the context: noErr, or an error (ioErr, fnfErr, wrPermErr) with no
// file left behind.  The context is gone either way.
OSStatus PDFContextClose(PDFContextRef context);
// Frees the context without writing anything.
void PDFContextDiscard(PDFContextRef context);

void PDFContextSaveGState(PDFContextRef context);
void PDFContextRestoreGState(PDFContextRef context);
void PDFContextTranslateCTM(PDFContextRef context, double x, double y);
void PDFContextScaleCTM(PDFContextRef context, double x, double y);
// Clockwise on the page (y runs downward) by `degrees`.
void PDFContextRotateCTM(PDFContextRef context, double degrees);
// Later drawing shows only inside `rect` (in the current coordinates), until the state is restored.
void PDFContextClipToRect(PDFContextRef context, CGRect rect);

void PDFContextSetRGBFillColor(PDFContextRef context, double red, double green, double blue);
void PDFContextSetRGBStrokeColor(PDFContextRef context, double red, double green, double blue);
void PDFContextSetLineWidth(PDFContextRef context, double width);
// Dashes of `on` points with gaps of `off`; 0 for solid lines.
void PDFContextSetLineDash(PDFContextRef context, double on, double off);
void PDFContextFillRect(PDFContextRef context, CGRect rect);
void PDFContextStrokeLine(PDFContextRef context, CGPoint from, CGPoint to);

// A picture of width x height pixels, 32 bits each (alpha, red, green, blue; top row first, rows
// `rowBytes` apart, as an offscreen image holds them), drawn opaque to fill `rect`.  With
// dotsPerInch above 0 it is stored resampled (smoothly) to that many pixels per inch of `rect`,
// else with its own pixels.  With bleed above 0 its edge pixels carry on for that many points
// beyond `rect` on every side (the picture keeps its scale in `rect`).
void PDFContextDrawImage(PDFContextRef context, CGRect rect, const UInt8* pixels, int width, int height, long rowBytes,
                         double dotsPerInch, double bleed);

// The font for later text: a family of the font table (its ID from GetFNum), `size` points,
// QuickDraw face bits (1 bold, 2 italic).  Characters the family lacks come from a fallback.
void PDFContextSelectFont(PDFContextRef context, SInt16 familyID, double size, UInt8 face);
// The advance of a UTF-8 text in the selected font, in points.
double PDFContextTextWidth(PDFContextRef context, const char* text);
// The selected font's ascent and descent (both positive), in points.
void PDFContextFontMetrics(PDFContextRef context, double* ascent, double* descent);
// A UTF-8 text in the fill colour, its baseline starting at `where`.
void PDFContextShowText(PDFContextRef context, const char* text, CGPoint where);
