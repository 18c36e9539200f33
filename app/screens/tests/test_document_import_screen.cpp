/*
 * Takes a document from the file picker, sends it to ApiService for parsing and passes the
 * questions found back to whoever opened the screen. pickAndParse() drives the work and keeps its
 * outcome in members for progress, error, warning and questions; refresh() then derives from them
 * which widgets show, so a change to those members needs a refresh() after it. The screen may be
 * closed while a pick or an upload is still running, so the code after each wait checks a guarded
 * pointer before it touches a member. The result leaves through the navigator as a QVariant, which
 * open() unpacks for the caller.
 */
#include "screens/tests/test_document_import_screen.h"

#include "screens/tests/composer_controls.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

using AppAccent::withOpacity;

namespace {

constexpr int kTestDocumentImportMaxWidth = 700;
constexpr int kTestDocumentImportBoxRadius = 14;
constexpr int kBoxIcon = 22;
constexpr int kTestDocumentImportBarHeight = 6;
constexpr int kTestDocumentImportButtonHeight = 52;

// A box tinted in one colour with an icon before its text.
class NoticeBox : public QWidget {
public:
    NoticeBox(AppIcon icon, const QColor &color, const QString &text, QWidget *parent)
        : QWidget(parent), m_color(color)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        auto *iconView = new IconView(icon, kBoxIcon, TextTone::Primary, this);
        iconView->setColor(color);
        row->addWidget(iconView, 0, Qt::AlignTop);
        label = composerLabel(text, 13, 500, TextTone::Primary, this);
        row->addWidget(label, 1);
    }
    // Public so that build() can keep the pointer and refresh() can rewrite the text; the count
    // and warning boxes start out empty.
    QLabel *label = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(m_color, 0.35), 1));
        painter.setBrush(withOpacity(m_color, 0.10));
        // The one-pixel pen is centred on the path, so moving the path in by half a pixel keeps
        // the whole outline inside the widget and sharp.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTestDocumentImportBoxRadius,
                                kTestDocumentImportBoxRadius);
    }

private:
    QColor m_color;
};

// The dialog blocks in an event loop of its own, so this coroutine never suspends; it returns a
// Task to fit FilePicker, whose other implementations may really wait.
Task<std::optional<QString>> testDocumentImportFileDialogPicker(QWidget *anchor)
{
    // Only the path is taken: the upload streams the file from disk.
    const QString path = QFileDialog::getOpenFileName(anchor, QStringLiteral("Fayl tanlash"), QString(),
                                                      QStringLiteral("PDF / Word (*.pdf *.docx)"));
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

// The reply's warning; a value that is no text is shown in its text form.
std::optional<QString> warningOf(const json::Json &reply)
{
    // A missing key and an explicit null both mean no warning, which keeps the warning box hidden.
    const json::Json *value = json::find(reply, "warning");
    if (!value || value->is_null())
        return std::nullopt;
    return json::textForm(*value);
}

} // namespace

TestDocumentImportScreen::FilePicker &TestDocumentImportScreen::filePicker()
{
    // Made on the first call and shared by every screen of the process. Assigning through the
    // returned reference replaces the picker until it is assigned again, and pickAndParse() looks
    // it up on each run, so a change takes effect at the next pick.
    static FilePicker picker = testDocumentImportFileDialogPicker;
    return picker;
}

TestDocumentImportScreen::TestDocumentImportScreen(QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kTestDocumentImportMaxWidth, .appBar = true, .backArrow = true},
           parent)
{
    setObjectName(QStringLiteral("TestDocumentImportScreen"));
    appBar()->setTitle(QStringLiteral("Hujjatdan yuklash"));
    // No callback is given: the service is looked up with bound<ApiService>() once a file has been
    // picked.
    bindStore<ApiService>();
    build();
    // Has to follow build(), because refresh() uses the widgets without null checks.
    refresh();
}

Task<std::optional<QList<ImportedQuestion>>> TestDocumentImportScreen::open(QWidget *opener)
{
    Navigator *navigator = Navigator::of(opener);
    if (!navigator)
        co_return std::nullopt;
    const QVariant result = co_await navigator->pushForResult(new TestDocumentImportScreen);
    // Anything but a question list counts as having left the screen. Without this check value()
    // would turn a foreign or empty variant into an empty list, which the caller could not tell
    // from a real result.
    if (result.metaType() != QMetaType::fromType<QList<ImportedQuestion>>())
        co_return std::nullopt;
    co_return result.value<QList<ImportedQuestion>>();
}

void TestDocumentImportScreen::build()
{
    QWidget *host = columnWidget();
    column()->setSpacing(16);
    QLabel *intro = composerLabel(
        QStringLiteral(
            "PDF yoki Word (.docx) hujjatidagi variantli savollarni (1. Savol matni / A) ... B) ... "
            "C) ... D) ...) avtomatik ajratib olamiz. To'g'ri javob va qiyinlik darajasini keyingi "
            "bosqichda o'zingiz belgilaysiz.\n\nFayl hajmi: maksimal 20 MB."),
        14, 400, TextTone::Primary, host);
    intro->setObjectName(QStringLiteral("intro"));
    AppTextStyles::apply(intro, TextStyleName::Body1);
    column()->addWidget(intro);
    column()->addWidget(new NoticeBox(
        AppIcon::WarningAmber, AppAccent::amber,
        QStringLiteral("Savollar mavzusi yoki kun/oy/yil kabi ma'lumotlar savol sifatida qaralashi mumkin! "
                       "Savollarni tekshirishda xushyorlikka chaqiramiz."),
        host));

    auto *pick = new GradientButton(host);
    pick->setObjectName(QStringLiteral("pickFile"));
    pick->setText(QStringLiteral("Fayl tanlash"));
    pick->setAccessibleName(pick->text());
    pick->setIcon(AppIcon::Upload);
    pick->setFill(AppAccent::violetDeep);
    pick->setFixedHeight(kTestDocumentImportButtonHeight);
    // The Task is dropped, so nobody waits for the outcome; the user sees it through the members
    // that refresh() reads.
    connect(pick, &QAbstractButton::clicked, this, [this] { pickAndParse(); });
    m_pick = pick;
    column()->addWidget(pick);

    // The bar and its caption share one parent, so refresh() shows or hides them together.
    m_busy = new QWidget(host);
    auto *busy = new QVBoxLayout(m_busy);
    busy->setContentsMargins(0, 0, 0, 0);
    busy->setSpacing(8);
    m_bar = new QProgressBar(m_busy);
    m_bar->setObjectName(QStringLiteral("uploadProgress"));
    m_bar->setAccessibleName(QStringLiteral("Tahlil qilinmoqda..."));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(kTestDocumentImportBarHeight);
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Highlight, AppAccent::violetDeep);
    m_bar->setPalette(palette);
    busy->addWidget(m_bar);
    busy->addWidget(
        composerLabel(QStringLiteral("Tahlil qilinmoqda..."), 13, 500, TextTone::Secondary, m_busy));
    column()->addWidget(m_busy);

    m_errorLabel = composerLabel(QString(), 13, 500, TextTone::Red, host);
    m_errorLabel->setObjectName(QStringLiteral("parseError"));
    column()->addWidget(m_errorLabel);

    m_result = new QWidget(host);
    auto *result = new QVBoxLayout(m_result);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(12);
    auto *countBox = new NoticeBox(AppIcon::CheckCircle, AppAccent::green, QString(), m_result);
    m_count = countBox->label;
    m_count->setObjectName(QStringLiteral("foundCount"));
    result->addWidget(countBox);
    auto *warningBox = new NoticeBox(AppIcon::WarningAmber, AppAccent::amber, QString(), m_result);
    m_warningBox = warningBox;
    m_warningLabel = warningBox->label;
    m_warningLabel->setObjectName(QStringLiteral("replyWarning"));
    result->addWidget(warningBox);
    auto *proceed = new GradientButton(m_result);
    proceed->setObjectName(QStringLiteral("continue"));
    proceed->setText(QStringLiteral("Davom etish"));
    proceed->setAccessibleName(proceed->text());
    proceed->setFixedHeight(kTestDocumentImportButtonHeight);
    connect(proceed, &QAbstractButton::clicked, this, [this] { continueWithQuestions(); });
    m_continue = proceed;
    result->addWidget(proceed);
    auto *again = new LinkButton(m_result);
    again->setObjectName(QStringLiteral("pickAnother"));
    again->setText(QStringLiteral("Boshqa fayl tanlash"));
    again->setAccessibleName(again->text());
    connect(again, &QAbstractButton::clicked, this, [this] { pickAndParse(); });
    m_again = again;
    result->addWidget(again, 0, Qt::AlignHCenter);
    column()->addWidget(m_result);
    column()->addStretch();
}

void TestDocumentImportScreen::refresh()
{
    // The button is for the state without an outcome. Once a reply is stored it stays hidden even
    // if no question was found, and the link in the result area takes over.
    m_pick->setVisible(!m_parsing && !m_questions);
    m_busy->setVisible(m_parsing);
    if (m_progress > 0) {
        m_bar->setRange(0, 1000);
        m_bar->setValue(int(m_progress * 1000));
    } else {
        // A range of 0 to 0 turns QProgressBar into a moving busy indicator, used until the first
        // share above zero arrives. After that a share of 0.42 shows as 420 of 1000.
        m_bar->setRange(0, 0);
    }
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_result->setVisible(m_questions.has_value());
    const qsizetype count = m_questions ? m_questions->size() : 0;
    m_count->setText(QString::number(count) + QStringLiteral(" ta savol topildi"));
    m_warningBox->setVisible(m_warning.has_value());
    m_warningLabel->setText(m_warning.value_or(QString()));
    // With 5 questions the continue button shows and the link for another file is hidden; with an
    // empty list it is the other way round, under a count of 0.
    m_continue->setVisible(count > 0);
    m_again->setVisible(m_questions && count == 0);
}

Task<> TestDocumentImportScreen::pickAndParse()
{
    if (m_parsing)
        co_return;
    // The earlier outcome goes before the dialog opens, so a cancelled pick leaves the screen as
    // it was at the start, with the pick button showing.
    m_error.reset();
    m_warning.reset();
    m_questions.reset();
    refresh();
    QPointer<TestDocumentImportScreen> self(this);
    Task<std::optional<QString>> picking = filePicker()(this);
    const std::optional<QString> path = co_await std::move(picking);
    if (!self || !path || path->isEmpty())
        co_return;
    ApiService *api = bound<ApiService>();
    if (!api)
        co_return;
    // Set after the last early return; set any sooner, a cancelled pick would leave the screen
    // busy.
    m_parsing = true;
    m_progress = 0;
    refresh();
    // The outcome is gathered in locals, because the screen may be gone by the time the call ends.
    std::optional<QString> failure;
    std::optional<QList<ImportedQuestion>> questions;
    std::optional<QString> warning;
    try {
        // Progress can be reported after the screen has closed, so the callback holds the guarded
        // pointer and not a bare this. The share is taken as 0 to 1, as refresh() scales it.
        Task<json::Json> parsing = api->parseTestDocument(*path, [self](double share) {
            if (!self)
                return;
            self->m_progress = share;
            self->refresh();
        });
        const json::Json reply = co_await std::move(parsing);
        questions = ImportedQuestion::fromDocumentReply(reply);
        warning = warningOf(reply);
    } catch (...) {
        // The leading colons are needed: inside this class a plain errorText would find the member
        // of that name, which takes no argument.
        failure = ::errorText(std::current_exception());
    }
    if (!self)
        co_return;
    // Cleared for success and failure alike, before refresh(), or the bar would stay and the guard
    // at the top would refuse the next pick.
    m_parsing = false;
    if (failure) {
        m_error = QStringLiteral("Hujjatni tahlil qilib bo'lmadi: ") + *failure;
    } else {
        m_questions = questions;
        m_warning = warning;
    }
    refresh();
}

void TestDocumentImportScreen::continueWithQuestions()
{
    if (!m_questions || m_questions->isEmpty())
        return;
    // The variant must hold exactly QList<ImportedQuestion>, the type open() tests for; another
    // type would reach the caller as a cancelled import.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this, QVariant::fromValue(*m_questions));
}
