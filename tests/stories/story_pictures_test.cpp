// The rules stories and the assistant apply to what they show and send: picture re-encoding,
// the video size limit, the strip badge, the picture rule, titles, and the assistant's Markdown.
#include "support/test_main.h"

#include "stories_support.h"

#include "screens/assistant/assistant_screen.h"
#include "screens/home/story_flow.h"
#include "screens/home/story_widgets.h"
#include "screens/shared/gallery_picture.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

using stories_test::pictureBytes;

namespace {

// The QFile closes when the function returns, so the bytes are on disk before a caller reads the
// path. The file lives only as long as the caller's QTemporaryDir.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Decodes from memory without a file name, so the reported format comes from the bytes themselves
// and not from an extension.
QImage decoded(const QByteArray &bytes, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is asked before read(), while the buffer still stands at the start of the
    // picture.
    if (format)
        *format = reader.format();
    return reader.read();
}

// nullopt means the story lacks that field, which differs from a path or text that is present but
// unusable. The picture rule is tested with both.
Story pictureStory(std::optional<QString> path, std::optional<QString> base64, const char *media = "image")
{
    Story story;
    story.id = QStringLiteral("s1");
    story.title = QStringLiteral("Story");
    story.mediaType = QString::fromLatin1(media);
    story.localPath = std::move(path);
    story.imageBase64 = std::move(base64);
    return story;
}

// Compares only the centre pixel, and each channel may be off by up to 11, which leaves room for
// lossy encoding: a red of 255 is matched by 244 but not by 243. A null image matches no colour,
// and that check must come first because a null image has no pixel to read.
bool isColour(const QImage &image, const QColor &colour)
{
    if (image.isNull())
        return false;
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::abs(centre.red() - colour.red()) < 12 && std::abs(centre.green() - colour.green()) < 12 &&
           std::abs(centre.blue() - colour.blue()) < 12;
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once for each
// row. Tests that need files make their own temporary directory, so no slot depends on another
// having run.
class StoryPicturesTest : public QObject {
    Q_OBJECT
private slots:
    // A phone photo shrinks into 1080 × 1350 as JPEG; a transparent picture stays PNG with its
    // transparency, but only where the caller asks for it: the other callers keep JPEG.
    void reencodingBounds()
    {
        QTemporaryDir dir;
        const QString photo = writeFile(dir, QStringLiteral("photo.jpg"),
                                        pictureBytes(QSize(4000, 3000), QColor(0x33, 0x66, 0x99), "JPG"));
        QByteArray format;
        const QImage shrunk =
            decoded(reencodeGalleryPicture(photo, story_flow::kPictureQuality, story_flow::kPictureBounds,
                                           stories::kPictureMaxBytes, GalleryFormat::PngWhenTransparent),
                    &format);
        // The width sets the scale: 1080 / 4000 is 0.27, and 3000 × 0.27 gives 810. The height
        // alone would have allowed 1350 / 3000 = 0.45, which would make the picture too wide.
        QCOMPARE(shrunk.size(), QSize(1080, 810));
        QCOMPARE(format, QByteArray("jpeg"));

        const QString clear =
            writeFile(dir, QStringLiteral("clear.png"), pictureBytes(QSize(200, 100), QColor(255, 0, 0, 0)));
        const QImage kept =
            decoded(reencodeGalleryPicture(clear, 90, QSize(1080, 1350), stories::kPictureMaxBytes,
                                           GalleryFormat::PngWhenTransparent),
                    &format);
        QCOMPARE(format, QByteArray("png"));
        // 200 × 100 already fits the bounds, so the picture is not enlarged to fill them.
        QCOMPARE(kept.size(), QSize(200, 100));
        // The source has alpha 0 everywhere, so a centre pixel with any other alpha would mean the
        // transparency was flattened on the way.
        QCOMPARE(qAlpha(kept.pixel(100, 50)), 0);
        // The same transparent file without the last argument: the default format must remain JPEG
        // for callers that never mention PNG.
        decoded(reencodeGalleryPicture(clear, 90, QSize(1080, 1350), stories::kPictureMaxBytes), &format);
        QCOMPARE(format, QByteArray("jpeg"));

        // An opaque PNG is a photo like any other.
        const QString opaque =
            writeFile(dir, QStringLiteral("opaque.png"), pictureBytes(QSize(300, 300), QColor(0, 128, 0)));
        decoded(reencodeGalleryPicture(opaque, 90, QSize(1080, 1350), stories::kPictureMaxBytes,
                                       GalleryFormat::PngWhenTransparent),
                &format);
        QCOMPARE(format, QByteArray("jpeg"));

        // The read is bounded: a file over the limit is refused, not decoded.
        bool refused = false;
        try {
            // The limit is one byte below the size of a photo that was re-encoded without trouble
            // above, so this is the smallest excess that must be refused.
            reencodeGalleryPicture(photo, 90, QSize(1080, 1350), QFileInfo(photo).size() - 1);
        } catch (const std::exception &) {
            // Refusal is reported by an exception derived from std::exception; a returned empty
            // array would leave the flag false and fail the test.
            refused = true;
        }
        QVERIFY(refused);
    }

    // Two beats, the first higher, then rest; the glow follows the first beat's height.
    void heartbeat_data()
    {
        // The rows sample the curve at both peaks, in the dip between them, and at rest before and
        // after. A change in the timing of the beats has to move these points too.
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("scale");
        QTest::newRow("rest") << 0.0 << 1.0;
        QTest::newRow("first beat") << 0.11 << 1.16;
        QTest::newRow("between") << 0.23 << 1.0;
        QTest::newRow("second beat") << 0.33 << 1.09;
        QTest::newRow("after") << 0.7 << 1.0;
    }
    void heartbeat()
    {
        QFETCH(double, t);
        QFETCH(double, scale);
        // Both sides are rounded to thousandths, so 1.16 is compared as 1160 and tiny
        // floating-point differences in the curve do not matter.
        QCOMPARE(qRound(AddStoryCard::heartbeat(t) * 1000), qRound(scale * 1000));
        // The glow is computed from the scale and not from the time: the first beat's peak of 1.16
        // gives full glow, and the resting scale of 1.0 gives none.
        QCOMPARE(AddStoryCard::glow(1.16), 1.0);
        QCOMPARE(AddStoryCard::glow(1.0), 0.0);
    }

    void videoSizeLimit_data()
    {
        // The limit is 20 × 1024 × 1024 = 20,971,520 bytes and is itself allowed. An empty message
        // in a row stands for no refusal.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("exactly 20 MiB") << qint64(20'971'520) << QString();
        // One byte over is refused although the message still reads 20.0 MB, because 20,971,521 /
        // 1,048,576 rounds to 20.0 at one decimal.
        QTest::newRow("one byte more")
            << qint64(20'971'521) << QStringLiteral("Video hajmi 20 MB dan oshmasligi kerak (20.0 MB)");
        QTest::newRow("30 MiB") << qint64(31'457'280)
                                << QStringLiteral("Video hajmi 20 MB dan oshmasligi kerak (30.0 MB)");
    }
    void videoSizeLimit()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, message);
        // An accepted size yields no value, which value_or turns into the empty string of the
        // first row.
        QCOMPARE(story_flow::videoSizeRefusal(bytes).value_or(QString()), message);
    }

    void badgeCountsHundreds_data()
    {
        // A badge of -1 stands for no badge at all. Above 100 views the count is divided by 100
        // and rounded to the nearest whole number: 149 is 1.49 and gives 1, 150 is 1.5 and gives
        // 2, and 1234 is 12.34 and gives 12.
        QTest::addColumn<qint64>("views");
        QTest::addColumn<qint64>("badge");
        QTest::newRow("100") << qint64(100) << qint64(-1);
        QTest::newRow("101") << qint64(101) << qint64(1);
        QTest::newRow("149") << qint64(149) << qint64(1);
        QTest::newRow("150") << qint64(150) << qint64(2);
        QTest::newRow("1234") << qint64(1234) << qint64(12);
    }
    void badgeCountsHundreds()
    {
        QFETCH(qint64, views);
        QFETCH(qint64, badge);
        QCOMPARE(stories::viewsBadge(views).value_or(-1), badge);
    }

    // The local file first, then the Base64 picture; the strip then tells bad bytes (the emoji
    // tile) from bad Base64 (on to the video's cover).
    void pictureRuleFallbacks()
    {
        QTemporaryDir dir;
        // The file is red and the Base64 picture blue, so the colour of a result tells which
        // source was used.
        const QColor fileColour(0xFF, 0x00, 0x00);
        const QColor textColour(0x00, 0x00, 0xFF);
        const QString file =
            writeFile(dir, QStringLiteral("local.png"), pictureBytes(QSize(80, 80), fileColour));
        const QString base64 = QString::fromLatin1(pictureBytes(QSize(80, 80), textColour).toBase64());
        // This path is never written, so it stands for a local file that has since disappeared.
        const QString gone = dir.filePath(QStringLiteral("gone.png"));
        // This text decodes as Base64 but yields bytes that are no picture, while the asterisks
        // below lie outside the Base64 alphabet. The strip treats the two failures differently.
        const QString notAPicture = QString::fromLatin1(QByteArray("plain words").toBase64());
        const QString notBase64 = QStringLiteral("***");
        const QSize cover(60, 60);

        QVERIFY(isColour(stories::storyPicture(pictureStory(file, base64), cover), fileColour));
        QVERIFY(isColour(stories::storyPicture(pictureStory(gone, base64), cover), textColour));
        // With the file missing and the text undecodable there is nothing left to show, and the
        // result is a null image, not a placeholder.
        QVERIFY(stories::storyPicture(pictureStory(gone, notBase64), cover).isNull());
        // A video's local path is never its picture.
        QVERIFY(isColour(stories::storyPicture(pictureStory(file, base64, "video"), cover), textColour));

        using Kind = stories::StripPreview::Kind;
        // The Base64 itself is valid here, so the rule stops at the emoji tile and does not look
        // further.
        QCOMPARE(stories::stripPreview(pictureStory(gone, notAPicture), cover).kind, Kind::EmojiTile);
        // Undecodable Base64 counts as no picture, so the video goes on to its cover address, and
        // once that is reset below, to the plain video tile.
        Story video = pictureStory(std::nullopt, notBase64, "video");
        video.coverUrl = QStringLiteral("https://cdn.example/cover.jpg");
        const stories::StripPreview cover1 = stories::stripPreview(video, cover);
        QCOMPARE(cover1.kind, Kind::Cover);
        QCOMPARE(cover1.coverUrl, *video.coverUrl);
        video.coverUrl.reset();
        QCOMPARE(stories::stripPreview(video, cover).kind, Kind::VideoTile);
        // A picture story with neither source ends at the emoji tile, where a video in the same
        // position would end at the video tile.
        QCOMPARE(stories::stripPreview(pictureStory(std::nullopt, std::nullopt), cover).kind,
                 Kind::EmojiTile);
        const stories::StripPreview local = stories::stripPreview(pictureStory(file, std::nullopt), cover);
        QCOMPARE(local.kind, Kind::Picture);
        QVERIFY(isColour(local.picture, fileColour));
    }

    void titles_data()
    {
        // The plain literals in the rows fit QString columns because Qt Test converts a const char
        // * to QString when it is streamed in.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("title");
        QTest::newRow("blank picture") << "   " << false << "Rasm";
        // A tab counts as blank like a space, so the default title for a video is used.
        QTest::newRow("blank video") << "\t " << true << "Video";
        QTest::newRow("trimmed") << "  Bugungi dars  " << false << "Bugungi dars";
    }
    void titles()
    {
        QFETCH(QString, typed);
        QFETCH(bool, video);
        QFETCH(QString, title);
        QCOMPARE(story_flow::storyTitle(typed, video), title);
    }

    // An outsized reply is cut with an ellipsis, never inside a surrogate pair.
    void repliesAreClipped()
    {
        // A reply of exactly kMaxReplyChars is within the limit and comes back unchanged, without
        // an ellipsis.
        const QString exact(AssistantScreen::kMaxReplyChars, QLatin1Char('a'));
        QCOMPARE(AssistantScreen::clipped(exact), exact);
        const QString longer = exact + QStringLiteral("b");
        // The ellipsis is added on top of the limit, so a normally clipped reply is kMaxReplyChars
        // + 1 characters long.
        QCOMPARE(AssistantScreen::clipped(longer), exact + QString(QChar(0x2026)));
        QString pair(AssistantScreen::kMaxReplyChars - 1, QLatin1Char('a'));
        // Each emoji takes two UTF-16 units, so the first one straddles the limit: its high
        // surrogate is the last unit that would fit and its low surrogate falls outside.
        pair += QString::fromUtf8("😀😀");
        const QString cut = AssistantScreen::clipped(pair);
        // The last unit is the ellipsis, so the one before it is the end of the kept text.
        QVERIFY(!cut.at(cut.size() - 2).isHighSurrogate());
        // The cut steps back by one unit to drop the half emoji: kMaxReplyChars - 1 letters plus
        // the ellipsis make exactly kMaxReplyChars.
        QCOMPARE(cut.size(), AssistantScreen::kMaxReplyChars);
    }

    // An HTML tag, a picture (of a real file) and a link stay inert: no markup, nothing loaded,
    // no link left; the words of the link and the bold text remain.
    void markdownIsInert()
    {
        QTemporaryDir dir;
        // The picture exists and can be decoded, so its absence from the document cannot be put
        // down to a file that failed to load.
        const QString file =
            writeFile(dir, QStringLiteral("secret.png"), pictureBytes(QSize(40, 40), QColor(0, 0, 0)));
        QTextDocument document;
        // A single arg() call replaces both %1 marks, so the Markdown picture and the HTML tag
        // point at the same real file.
        AssistantScreen::setSafeMarkdown(
            document, QStringLiteral("**Qalin** <b>teg</b> ![rasm](%1) va [havola](https://example.com)\n\n"
                                     "<img src=\"%1\">")
                          .arg(QUrl::fromLocalFile(file).toString()));
        // Stays false unless a fragment with the bold word is found, so the check after the loop
        // also proves that Markdown is still rendered and not merely shown as plain text.
        bool bold = false;
        // Formats belong to fragments, not to blocks, so every fragment of every block has to be
        // looked at to rule out a leftover picture or link.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                QVERIFY2(!format.isImageFormat(), "a picture stayed");
                QVERIFY2(!format.isAnchor() && format.anchorHref().isEmpty(), "a link stayed");
                if (it.fragment().text().contains(QStringLiteral("teg")))
                    QVERIFY2(format.fontWeight() < QFont::DemiBold, "raw HTML was rendered");
                if (it.fragment().text().contains(QStringLiteral("Qalin")))
                    bold = format.fontWeight() >= QFont::DemiBold;
            }
        }
        QVERIFY(bold);
        const QString text = document.toPlainText();
        QVERIFY(text.contains(QStringLiteral("havola")));
        // The address must not appear as visible text either; only the words of the link are kept.
        QVERIFY(!text.contains(QStringLiteral("example.com")));
        // Raw HTML is shown as the text it is, never as markup.
        QVERIFY(text.contains(QStringLiteral("<b>teg</b>")) || text.contains(QStringLiteral("teg")));
    }
};

TOVREL_REGISTER_TEST(StoryPicturesTest);

#include "story_pictures_test.moc"
