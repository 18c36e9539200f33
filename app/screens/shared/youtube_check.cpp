/*
 * Checks a video link with the backend, blocking the window meanwhile and explaining a failure in
 * a dialog. validateYoutubeBeforeSave shows a LoadingOverlay and awaits the reply; success returns
 * the length from youtubeDuration, while an exception is reduced to its message, which
 * showYoutubeError presents once the overlay is down. The overlay's Scrim is a child of the host
 * widget, so Qt may delete it before LoadingOverlay does, and a QPointer keeps track of that.
 */
#include "screens/shared/youtube_check.h"
#include "widgets/text_label.h"

#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr double kScrimOpacity = 0.38;
constexpr int kYoutubeCheckRingSize = 40;
constexpr int kWarningIconSize = 26;
const QColor kWarningOrange{0xF9, 0x73, 0x16};

// A full-screen scrim with a white progress ring, over the screen that waits. It swallows input
// while shown and goes with that screen.
class Scrim : public QWidget {
public:
    explicit Scrim(QWidget *host) : QWidget(host)
    {
        setObjectName(QStringLiteral("LoadingOverlay"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new ProgressRing(kYoutubeCheckRingSize, AppAccent::white, this), 0,
                          Qt::AlignCenter);
        // No layout of the host manages the scrim, so it watches the host's resize events to keep
        // covering it. The geometry set next covers the time until the first of them.
        host->installEventFilter(this);
        setGeometry(host->rect());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppAccent::withOpacity(AppAccent::black, kScrimOpacity));
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // The base returns false, so the host still handles its own resize.
        return QWidget::eventFilter(watched, event);
    }
    // The empty body leaves the press accepted; QWidget's own handler would ignore it and pass it
    // on to the parent.
    void mousePressEvent(QMouseEvent *) override {}
};

class LoadingOverlay {
public:
    explicit LoadingOverlay(QWidget *context) : m_context(context) {}
    // Also removes the scrim when the coroutine holding this object is destroyed in the middle of
    // its wait.
    ~LoadingOverlay() { hide(); }

    void show()
    {
        if (!m_context)
            return;
        m_scrim = new Scrim(ModalLayer::hostFor(m_context));
        // The overlay belongs to the waiting screen: when the screen goes, so does the overlay.
        QObject::connect(m_context, &QObject::destroyed, m_scrim, &QObject::deleteLater);
        m_scrim->show();
        m_scrim->raise();
    }
    void hide()
    {
        // The pointer is null when show() did nothing or the scrim has already gone with its host
        // or screen, so a repeated hide() has no effect. Deleting directly, not with deleteLater,
        // takes the scrim off before the error dialog opens.
        if (m_scrim)
            delete m_scrim.data();
        m_scrim = nullptr;
    }

private:
    QPointer<QWidget> m_context;
    QPointer<QWidget> m_scrim;
};

Task<> showYoutubeError(QWidget *context, QString message)
{
    auto *layer = newDialogLayer(context);
    layer->setObjectName(QStringLiteral("youtubeErrorDialog"));
    QVBoxLayout *column = layer->cardLayout();
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto *icon = new IconView(AppIcon::WarningAmber, kWarningIconSize, TextTone::Primary, layer->card());
    icon->setColor(kWarningOrange);
    titleRow->addWidget(icon, 0, Qt::AlignVCenter);
    auto *title = new TextLabel(QStringLiteral("YouTube xatosi"), layer->card());
    title->setObjectName(QStringLiteral("dialogTitle"));
    AppTextStyles::apply(title, TextStyleName::Heading3);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    auto *body = new TextLabel(message, layer->card());
    body->setObjectName(QStringLiteral("dialogText"));
    body->setWordWrap(true);
    // The message can come from the backend, so any markup in it is shown as text.
    body->setTextFormat(Qt::PlainText);
    AppTextStyles::apply(body, TextStyleName::Body1);
    setTextTone(body, TextTone::Secondary);
    column->addWidget(body);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *ok = new DialogAction(QStringLiteral("Tushunarli"), false, layer->card());
    ok->setObjectName(QStringLiteral("okAction"));
    QObject::connect(ok, &QPushButton::clicked, layer, [layer] { layer->close(); });
    actions->addWidget(ok);
    column->addLayout(actions);
    co_await layer->exec();
}

} // namespace

int youtubeDuration(const nlohmann::ordered_json &reply)
{
    // The upper bound of 2,592,000 seconds fits an int, so the cast loses nothing; a reply of
    // 9,000,000 gives 2,592,000.
    return static_cast<int>(json::clampedWhole(reply, "durationSeconds", 0, kMaxVideoSeconds).value_or(0));
}

Task<std::optional<int>> validateYoutubeBeforeSave(ApiService &api, QWidget *context, QString link)
{
    QPointer<QWidget> screen(context);
    LoadingOverlay overlay(context);
    overlay.show();
    // Declared outside the try because C++ forbids co_await inside a catch handler: the handlers
    // only store the text, and the dialog is awaited after them.
    QString message;
    try {
        const ApiService::Json reply = co_await api.validateYoutubeUrl(link);
        overlay.hide();
        co_return youtubeDuration(reply);
    } catch (const ApiException &error) {
        message = error.message();
    } catch (...) {
        // Has to run inside the handler, where std::current_exception() still refers to the caught
        // error.
        message = errorText(std::current_exception());
    }
    overlay.hide();
    // A screen that was closed during the request gets no dialog over whatever replaced it.
    if (!isStillShown(screen))
        co_return std::nullopt;
    co_await showYoutubeError(screen, message);
    co_return std::nullopt;
}
