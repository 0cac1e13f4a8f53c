#include "toolbox/Fonts.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <climits>
#include <cstdio>
#include <vector>

#include "toolbox/internal/FontsImpl.h"
#include "toolbox/QuickDraw.h"
#include "toolbox/TextEncoding.h"

namespace toolbox {
namespace {

// The Mac families the plug-in offers, with the family drawn for each.  The stand-ins are
// metric-compatible where such a family exists, look-alikes otherwise.
constexpr FontSubstitution kSubstitutions[] = {
    {"Century Gothic", "URW Gothic", "fonts-urw-base35", false, false},
    {"Copperplate Gothic Light", "Linux Biolinum O", "fonts-linuxlibertine", false, true},
    {"Courier New", "Liberation Mono", "fonts-liberation2", false, false},
    // Its bold file is labelled "Regular" as well; the regular face is taken from its file.
    {"Euphemia UCAS", "Aboriginal Sans", "fonts-lg-aboriginal", false, false, "AboriginalSansREGULAR9433.ttf"},
    {"Futura", "League Spartan", "fonts-league-spartan", false, false},
    {"Gill Sans Light", "Gillius ADF", "fonts-adf-gillius", false, false},
    {"Helvetica Neue", "Nimbus Sans", "fonts-urw-base35", false, false},
    {"Herculanum", "Prociono", "fonts-prociono", false, false},
    {"Impact", "Nimbus Sans Narrow", "fonts-urw-base35", true, false},
    {"Monaco", "DejaVu Sans Mono", "fonts-dejavu-core", false, false},
    {"Optima", "Linux Biolinum O", "fonts-linuxlibertine", false, false},
    {"Papyrus", "Isabella", "fonts-isabella", false, false},
    {"Times", "Nimbus Roman", "fonts-urw-base35", false, false},
    {"American Typewriter", "GNUTypewriter", "fonts-gnutypewriter", false, false},
    {"Verdana", "DejaVu Sans", "fonts-dejavu-core", false, false},
    {"Zapfino", "Z003", "fonts-urw-base35", false, false},
    {"Lucida Grande", "Cantarell", "fonts-cantarell", false, false},
};
constexpr std::size_t kSubstitutionCount = sizeof kSubstitutions / sizeof kSubstitutions[0];

// Table rows get fixed IDs; other installed families get IDs from kFirstInstalledId on, in the
// order they are first asked for.
constexpr SInt16 kFirstTableId = 2001;
constexpr SInt16 kFirstInstalledId = 3000;
// The system font (and the application font) is drawn as the Mac OS X system font.
constexpr std::size_t kSystemFontRow = 16;

std::vector<QString>& InstalledFamilies() {
  static std::vector<QString> families;
  return families;
}

bool HaveGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

QString FromPascal(ConstStr255Param name) {
  if (!name) return {};
  return QString::fromStdString(MacRomanToUtf8(reinterpret_cast<const char*>(name + 1), name[0]));
}

void ToPascal(const QString& text, Str255 out) {
  std::string roman = Utf8ToMacRoman(text.toStdString());
  std::size_t length = roman.size() > 255 ? 255 : roman.size();
  out[0] = UInt8(length);
  for (std::size_t i = 0; i < length; ++i) out[i + 1] = UInt8(roman[i]);
}

// The path of the font file `name` in the system's and the user's font folders; empty when
// it is not installed.
QString FindFontFile(const QString& name) {
  QStringList folders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
  folders << QStringLiteral("/usr/local/share/fonts") << QStringLiteral("/usr/share/fonts");
  for (const QString& folder : folders) {
    QDirIterator files(folder, QStringList{name}, QDir::Files, QDirIterator::Subdirectories);
    if (files.hasNext()) return files.next();
  }
  return {};
}

// A family may label its bold file "Regular" too.  The font database keeps one face per family
// and style name, the one registered last, and which of the two system files that is depends on
// the order the system lists them.  The regular file is therefore registered again as an
// application font once the system fonts are in the database: it comes last, and the style
// "Regular" draws the regular face (bold is then emboldened from it).  This is done the first
// time such a row draws, since registering a font makes the database load again.
void EnsureRegularFace(const FontSubstitution& row) {
  static bool done[kSubstitutionCount] = {};
  const std::size_t index = std::size_t(&row - kSubstitutions);
  if (!row.regularFile || index >= kSubstitutionCount || done[index] || !HaveGuiApplication()) return;
  done[index] = true;
  if (!QFontDatabase::hasFamily(QString::fromLatin1(row.standInFamily))) return;
  const QString path = FindFontFile(QString::fromLatin1(row.regularFile));
  if (path.isEmpty() || QFontDatabase::addApplicationFont(path) < 0)
    std::fprintf(stderr, "fonts: %s has no regular face %s (package %s); %s is drawn bold\n", row.standInFamily,
                 row.regularFile, row.package, row.macFamily);
}

const FontSubstitution* RowForId(SInt16 id) {
  if (id == systemFont || id == applFont) return &kSubstitutions[kSystemFontRow];
  if (id >= kFirstTableId && std::size_t(id - kFirstTableId) < kSubstitutionCount)
    return &kSubstitutions[id - kFirstTableId];
  return nullptr;
}

}  // namespace

const FontSubstitution* FontSubstitutions(std::size_t* count) {
  if (count) *count = kSubstitutionCount;
  return kSubstitutions;
}

SInt16 FamilyIdForSubstitution(std::size_t row) {
  return row < kSubstitutionCount ? SInt16(kFirstTableId + SInt16(row)) : SInt16(0);
}

QFont FontForFamily(SInt16 familyID, int pixelSize, UInt8 face) {
  QFont font;
  if (const FontSubstitution* row = RowForId(familyID)) {
    EnsureRegularFace(*row);
    font.setFamily(QString::fromLatin1(row->standInFamily));
    if (row->boldStandIn) font.setWeight(QFont::Bold);
    if (row->smallCapsStandIn) font.setCapitalization(QFont::SmallCaps);
  } else if (familyID >= kFirstInstalledId && std::size_t(familyID - kFirstInstalledId) < InstalledFamilies().size()) {
    font.setFamily(InstalledFamilies()[std::size_t(familyID - kFirstInstalledId)]);
  } else {
    font.setFamily(QString::fromLatin1(kSubstitutions[kSystemFontRow].standInFamily));
  }
  font.setPixelSize(pixelSize > 0 ? pixelSize : 12);
  if (face & 1) font.setWeight(QFont::Bold);
  if (face & 2) font.setItalic(true);
  if (face & 4) font.setUnderline(true);
  // Outlines are drawn unhinted, as on the Mac, so measured boxes and drawn pixels agree.
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

}  // namespace toolbox

void GetFNum(ConstStr255Param name, SInt16* familyID) {
  if (!familyID) return;
  *familyID = 0;
  QString wanted = toolbox::FromPascal(name);
  if (wanted.isEmpty()) return;
  for (std::size_t row = 0; row < toolbox::kSubstitutionCount; ++row) {
    if (wanted.compare(QLatin1String(toolbox::kSubstitutions[row].macFamily), Qt::CaseInsensitive) == 0) {
      *familyID = toolbox::FamilyIdForSubstitution(row);
      return;
    }
  }
  std::vector<QString>& installed = toolbox::InstalledFamilies();
  for (std::size_t i = 0; i < installed.size(); ++i) {
    if (installed[i].compare(wanted, Qt::CaseInsensitive) == 0) {
      *familyID = SInt16(toolbox::kFirstInstalledId + SInt16(i));
      return;
    }
  }
  // The font database needs the GUI application; without one only the table's names resolve.
  if (!toolbox::HaveGuiApplication()) return;
  for (const QString& family : QFontDatabase::families()) {
    if (family.compare(wanted, Qt::CaseInsensitive) == 0) {
      if (installed.size() >= std::size_t(SHRT_MAX - toolbox::kFirstInstalledId)) return;
      installed.push_back(family);
      *familyID = SInt16(toolbox::kFirstInstalledId + SInt16(installed.size() - 1));
      return;
    }
  }
}

void GetFontName(SInt16 familyID, Str255 name) {
  if (!name) return;
  name[0] = 0;
  if (familyID == systemFont || familyID == applFont) {
    toolbox::ToPascal(QLatin1String(toolbox::kSubstitutions[toolbox::kSystemFontRow].macFamily), name);
  } else if (const toolbox::FontSubstitution* row = toolbox::RowForId(familyID)) {
    toolbox::ToPascal(QLatin1String(row->macFamily), name);
  } else if (familyID >= toolbox::kFirstInstalledId &&
             std::size_t(familyID - toolbox::kFirstInstalledId) < toolbox::InstalledFamilies().size()) {
    toolbox::ToPascal(toolbox::InstalledFamilies()[std::size_t(familyID - toolbox::kFirstInstalledId)], name);
  }
}
