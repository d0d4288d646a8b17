// Draws the pictures of the image bundle into a folder, with the resource list
// that rcc packs into orvimages.rcc. Runs at build time, without a display.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

#include "images/picture_table.h"

namespace {

// Renders the recipe at `scale` and saves it as "<id>.png". The name is added to `names` only
// after a successful save, so the resource list names only written files.
bool SavePicture(const QDir& folder, const orv::ui::PictureRecipe& recipe, int id, int scale,
                 QStringList& names) {
  const QString name = QStringLiteral("%1.png").arg(id);
  if (!orv::ui::RenderPicture(recipe, scale).save(folder.filePath(name), "PNG")) {
    std::fprintf(stderr, "orvimages-generator: cannot write %s\n",
                 qPrintable(folder.filePath(name)));
    return false;
  }
  names.append(name);
  return true;
}

// Lists every saved file under the "/orvimages" prefix of a Qt resource collection. A failed write
// is caught through either the stream status or the file error.
bool WriteResourceList(const QDir& folder, const QStringList& names) {
  QFile file(folder.filePath(QStringLiteral("orvimages.qrc")));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
  QTextStream out(&file);
  out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/orvimages\">\n";
  for (const QString& name : names) out << "  <file>" << name << "</file>\n";
  out << "</qresource>\n</RCC>\n";
  out.flush();
  return out.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
}

}  // namespace

int main(int argc, char** argv) {
  // Painting needs a QGuiApplication; the build machine may have no display.
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvimages-generator OUTPUT_FOLDER\n");
    return 2;
  }
  // mkpath(".") creates the folder along with any missing parents, and succeeds if it already
  // exists.
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "orvimages-generator: cannot make %s\n", argv[1]);
    return 1;
  }
  QStringList names;
  for (const orv::ui::PictureRecipe& recipe : orv::ui::PictureTable()) {
    // Each recipe gives its normal picture at scale 1, and at scale 2 when its doubled id is not
    // 0. The first failure ends the run with status 1; wrong usage returns 2.
    if (!SavePicture(folder, recipe, recipe.ids.normal, 1, names)) return 1;
    if (recipe.ids.doubled != 0 && !SavePicture(folder, recipe, recipe.ids.doubled, 2, names))
      return 1;
  }
  if (!WriteResourceList(folder, names)) {
    std::fprintf(stderr, "orvimages-generator: cannot write the resource list\n");
    return 1;
  }
  return 0;
}
