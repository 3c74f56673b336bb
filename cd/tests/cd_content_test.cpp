#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

const QDir kCd(QStringLiteral(QELM_CD_DIR));

QByteArray readAll(const QString& relative) {
    QFile file(kCd.filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

struct Picture {
    const char* name;
    const char* format;
    int width;
    int height;
};

// The icons the search lists put in front of their entries, shown at 19 x 16.
const Picture kListIcons[] = {
    {"imagens/page.gif", "gif", 19, 16},       {"imagens/page_et.gif", "gif", 19, 16},
    {"imagens/page_cm.gif", "gif", 19, 16},    {"imagens/page_mp.gif", "gif", 19, 16},
    {"imagens/page_tp.gif", "gif", 19, 16},    {"imagens/page_dp.gif", "gif", 19, 16},
    {"imagens/folderopen.gif", "gif", 19, 16},
};

// Title band, tree header and command band pictures, at the pixel size of their place.
const Picture kArtwork[] = {
    {"imagens/faixa.png", "png", 1024, 60},   {"imagens/marca.png", "png", 398, 84},
    {"imagens/emblema.png", "png", 74, 84},   {"imagens/titulo.png", "png", 406, 60},
    {"imagens/ornamento.png", "png", 24, 24}, {"imagens/legenda.png", "png", 326, 17},
    {"imagens/inicio.png", "png", 253, 18},   {"imagens/reiniciar.png", "png", 47, 32},
};

QImage readPicture(const Picture& p) {
    QImageReader reader(kCd.filePath(QString::fromLatin1(p.name)));
    EXPECT_EQ(reader.format(), QByteArray(p.format)) << p.name;
    QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << p.name << ": " << reader.errorString().toStdString();
    EXPECT_EQ(image.width(), p.width) << p.name;
    EXPECT_EQ(image.height(), p.height) << p.name;
    return image;
}

// A broken encoder shows as an unreadable file or scrambled pixels: every list icon keeps its
// top-left corner transparent and the middle of its sheet or folder opaque.
TEST(CdContent, ListIconsAreGifsDrawnOnATransparentGround) {
    for (const Picture& p : kListIcons) {
        const QImage image = readPicture(p);
        if (image.isNull())
            continue;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << p.name;
        EXPECT_EQ(qAlpha(image.pixel(6, 7)), 255) << p.name;
        EXPECT_EQ(qAlpha(image.pixel(8, 12)), 255) << p.name;
    }
}

TEST(CdContent, ArtworkFitsItsPlaceInTheMainWindow) {
    for (const Picture& p : kArtwork)
        readPicture(p);
}

QStringList attributeValues(const QString& html, const QString& attribute) {
    QStringList values;
    const QRegularExpression re(attribute + QStringLiteral(R"(\s*=\s*["']([^"']*)["'])"),
                                QRegularExpression::CaseInsensitiveOption);
    for (auto it = re.globalMatch(html); it.hasNext();)
        values << it.next().captured(1);
    return values;
}

// The page declares ISO-8859-1, so its bytes must be Latin-1, not UTF-8.
TEST(CdContent, HomePageIsWrittenInTheCharsetItDeclares) {
    const QByteArray bytes = readAll(QStringLiteral("index.html"));
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.contains("charset=iso-8859-1"));
    EXPECT_TRUE(bytes.contains("Cat\xE1logo"));
    EXPECT_FALSE(bytes.contains("\xC3\xA1")) << "UTF-8 text in a Latin-1 page";
}

// The viewer turns browser addresses with "#", "*" or "?" into catalogue pages, so the home
// page's own links must carry none of them; every picture it shows lies on the CD. The links
// of its four cards open parts of the viewer's tree menu ("arvore:PART"), one card each.
TEST(CdContent, HomePageReferencesOnlyFilesOfTheCd) {
    const QString html = QString::fromLatin1(readAll(QStringLiteral("index.html")));
    const QStringList sources = attributeValues(html, QStringLiteral("src"));
    EXPECT_FALSE(sources.isEmpty());
    for (const QString& src : sources) {
        EXPECT_FALSE(src.contains(QLatin1Char(':')) || src.startsWith(QLatin1Char('/'))) << src.toStdString();
        EXPECT_FALSE(QImage(kCd.filePath(src)).isNull()) << src.toStdString();
    }
    QStringList treeParts;
    for (const QString& href : attributeValues(html, QStringLiteral("href"))) {
        if (href.startsWith(QLatin1String("arvore:"))) {
            treeParts << href.mid(7);
            continue;
        }
        EXPECT_FALSE(href.contains(QRegularExpression(QStringLiteral("[#*?:]")))) << href.toStdString();
        EXPECT_TRUE(QFile::exists(kCd.filePath(href))) << href.toStdString();
    }
    treeParts.sort();
    EXPECT_EQ(treeParts, (QStringList{QStringLiteral("desenhos"), QStringLiteral("especificacoes"),
                                      QStringLiteral("materiais"), QStringLiteral("precos")}));
}

// The movies play from the CD on machines without a network.
TEST(CdContent, MoviesAreSelfContainedUtf8Documents) {
    for (const char* name : {"orvetvb.swf", "flash/preload.swf", "flash/navegacao.swf"}) {
        const QByteArray bytes = readAll(QString::fromLatin1(name));
        ASSERT_FALSE(bytes.isEmpty()) << name;
        EXPECT_TRUE(bytes.startsWith("<!DOCTYPE html>")) << name;
        EXPECT_TRUE(bytes.contains("<meta charset=\"utf-8\">")) << name;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(bytes);
        EXPECT_FALSE(utf8.hasError()) << name;
        EXPECT_FALSE(text.contains(QStringLiteral("http:")) || text.contains(QStringLiteral("https:"))) << name;
        EXPECT_TRUE(attributeValues(text, QStringLiteral("src")).isEmpty()) << name;
    }
}

} // namespace
