// Every screen of the screenshot sets, built with names, titles, answers and messages that look
// like markup: no label may render them as rich text (rich text loads local files).
#include "shots.h"

#include "support/fake_backend.h"
#include "support/test_main.h"

#include "l10n/locale_controller.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <set>

namespace {

using Json = nlohmann::ordered_json;

const QString kBold = QStringLiteral("<b>x</b>");
const QString kPicture = QStringLiteral("<img src=\"file:///etc/hostname\">");

// The keys whose values people read: names, titles, texts, answers, reasons.
const std::set<std::string> &textKeys()
{
    static const std::set<std::string> keys{
        "name",         "title",          "firstName",     "lastName",       "fullName",   "subtitle",
        "body",         "message",        "description",   "withdrawReason", "reason",     "studentName",
        "teacherName",  "groupName",      "ownerName",     "authorName",     "comment",    "note",
        "answer",       "selectedAnswer", "correctAnswer", "topicName",      "lessonName", "courseName",
        "emoji",        "text",           "question",      "subjectName",    "className",  "label",
        "contentTitle", "buyerName",      "userName"};
    return keys;
}

void markUp(Json &value, int &turn)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.value().is_string() && textKeys().count(it.key())) {
                const std::string text = it.value().get<std::string>();
                // Quill deltas and other structured texts stay readable.
                if (!text.empty() && (text.front() == '[' || text.front() == '{'))
                    continue;
                const QString mark = (turn++ % 2 == 0) ? kBold : kPicture;
                it.value() = mark.toStdString() + text;
            } else {
                markUp(it.value(), turn);
            }
        }
    } else if (value.is_array()) {
        for (Json &item : value)
            markUp(item, turn);
    }
}

QByteArray markUpReply(const QByteArray &body)
{
    Json json = Json::parse(body.toStdString(), nullptr, false);
    if (json.is_discarded())
        return body;
    int turn = 0;
    markUp(json, turn);
    return QByteArray::fromStdString(json.dump());
}

bool carriesMarkup(const QString &text)
{
    return text.contains(kBold) || text.contains(kPicture);
}

// What the checks saw across one set.
struct Findings {
    QStringList richLabels;
    int plainLabels = 0;
    int pictures = 0;
};

Findings &findings()
{
    static Findings seen;
    return seen;
}

QString describe(const QLabel *label)
{
    QStringList chain;
    for (const QObject *o = label; o; o = o->parent()) {
        const QString name = o->objectName();
        chain.prepend(QString::fromLatin1(o->metaObject()->className()) +
                      (name.isEmpty() ? QString() : QLatin1Char('#') + name));
        if (chain.size() >= 4)
            break;
    }
    return chain.join(QStringLiteral(" > "));
}

} // namespace

// The screenshot program writes a picture here; the test looks at every label of the window.
bool ShotVariant::save(QWidget *window, const QString &name) const
{
    QCoreApplication::processEvents();
    Findings &seen = findings();
    ++seen.pictures;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(window) || !carriesMarkup(label->text()))
            continue;
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (rich)
            seen.richLabels.append(name + QStringLiteral(": ") + describe(label) + QStringLiteral(" \"") +
                                   label->text().left(80) + QLatin1Char('"'));
        else
            ++seen.plainLabels;
    }
    return true;
}

class PlainTextTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        FakeBackend::setReplyFilter(markUpReply);
        setSettleShare(0.4);
        qputenv("TOVREL_PEER_MARKUP", kBold.toUtf8());
    }
    void cleanupTestCase()
    {
        FakeBackend::setReplyFilter(nullptr);
        qunsetenv("TOVREL_PEER_MARKUP");
    }

    void everyScreenShowsOutsideTextAsText_data()
    {
        QTest::addColumn<QString>("set");
        // Sets whose screens show text from the backend or the live channel.
        QTest::addColumn<bool>("showsOutsideText");
        // The others show the kit, local settings, or what the screenshot program types into a
        // wizard or composer.
        const std::set<QString> quiet{
            QStringLiteral("formula"),     QStringLiteral("kit"),        QStringLiteral("auth"),
            QStringLiteral("shell"),       QStringLiteral("rich"),       QStringLiteral("markup"),
            QStringLiteral("arithmetic"),  QStringLiteral("composer"),   QStringLiteral("courses"),
            QStringLiteral("lesson"),      QStringLiteral("newtest"),    QStringLiteral("paper"),
            QStringLiteral("ads"),         QStringLiteral("games"),      QStringLiteral("books"),
            QStringLiteral("paper_print"), QStringLiteral("paper_scan"), QStringLiteral("worksheet")};
        for (const auto &[name, render] : ShotRegistry::entries())
            QTest::newRow(name) << QString::fromLatin1(name) << !quiet.count(QString::fromLatin1(name));
    }
    void everyScreenShowsOutsideTextAsText()
    {
        QFETCH(QString, set);
        QFETCH(bool, showsOutsideText);
        QTemporaryDir folder;
        ShotVariant look;
        look.language = QStringLiteral("uz");
        look.size = QSize(1280, 800);
        look.folder = folder.path();
        look.suffix = QStringLiteral("light_uz_wide");
        findings() = {};
        for (const auto &[name, render] : ShotRegistry::entries()) {
            if (QLatin1String(name) != set)
                continue;
            isDarkMode().setValue(false);
            render(look);
        }
        LocaleController::instance().setLocale(QStringLiteral("uz"));
        const Findings seen = findings();
        // Printed pages are pictures, not windows: only sets that show outside text must build one.
        if (showsOutsideText)
            QVERIFY2(seen.pictures > 0, "the set built no screen");
        QVERIFY2(seen.richLabels.isEmpty(), qPrintable(seen.richLabels.join(QLatin1Char('\n'))));
        // The outside text did reach the screens, so the check above looked at it.
        if (showsOutsideText)
            QVERIFY2(seen.plainLabels > 0, "no label showed the outside text");
    }
};

TOVREL_REGISTER_TEST(PlainTextTest);

#include "plain_text_test.moc"
