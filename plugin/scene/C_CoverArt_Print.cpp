// The current album's insert for print: the artwork read again at its own size (the case holds
// it scaled to a texture), or the composed front when there is none or it does not decode.
#include <cstdio>
#include <memory>
#include <new>

#include "plugin/imaging/C_Image.h"
#include "plugin/scene/C_CoverArt.h"

OSStatus C_CoverArt::PrintInsert(const char* path, int paper) {
  C_InsertPrinter printer;
  printer.Paper(paper);
  C_Image artwork;
  artwork.PowTwo(false);
  bool composed = m_NoCover != 0;
  if (!composed && m_ArtworkHandle) {
    artwork.Load(m_ArtworkFormat, m_ArtworkHandle);
    // A picture too large to decode whole prints as the case shows it.
    printer.Artwork(artwork.IsGood() ? &artwork : m_Case.Cover()->Image());
  } else if (!composed) {
    printer.Artwork(m_Case.Cover()->Image());
  }
  if (composed && m_ArtworkHandle && !m_Blank)
    std::fprintf(stderr, "Marlivo: the artwork of \"%s\" cannot be read; its insert has the composed front\n",
                 m_Track.Album());
  printer.Case(&m_Case);
  printer.FrontCreator(&m_FrontCreator);
  printer.SpineCreator(&m_SpineCreator);
  // The insert lists every track of the album, whatever the back shows on screen.
  std::unique_ptr<C_SongList> album(new (std::nothrow) C_SongList);
  if (album) album->EveryTrackOn(true);
  const bool whole = album && AlbumSongList(album.get());
  printer.SongList(whole ? album.get() : &m_SongList, m_BackCreator.SongList());
  printer.Fonts(&m_BackFont, &m_SpineFont);
  printer.Album(m_Compilation ? "" : m_Track.Artist(), m_Track.Album(), composed);
  return printer.Print(path);
}
