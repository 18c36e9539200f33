/*
 * Builds the dialog that sends a user to the administrator's Telegram chat, and the link behind
 * it. configure() stores the settings in a file-wide variable that paymentContactUri() and
 * showPaymentContactDialog() read through settings(), so it has to run before either can offer a
 * chat. When isConfigured() rejects the settings, the link is empty and the dialog shows
 * notConfiguredText() with only a close button. Otherwise a send button launches the link and
 * closes the dialog on success.
 */
#include "widgets/payment_contact.h"
#include "widgets/text_label.h"

#include "theme/app_theme.h"
#include "utils/platform_channel.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs.h"
#include "widgets/modal_layer.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

constexpr int kTitleIconSize = 26;
constexpr int kBoxRadius = 12;
constexpr double kBoxTint = 0.08;
constexpr double kBoxTextSize = 14;
constexpr int kSendIconSize = 18;
constexpr int kSendHeight = 40;
constexpr int kSendRadius = 12;

PaymentContact::Settings g_settings;
// Empty until setNotConfiguredText() installs a function; notConfiguredText() tests it first,
// because calling an empty std::function throws.
std::function<QString(const QWidget *)> g_notConfigured;

// The description being paid for, bold in a tinted box.
class DescriptionBox : public TextLabel {
public:
    DescriptionBox(const QString &text, QWidget *parent) : TextLabel(text, parent)
    {
        setWordWrap(true);
        setFont(AppFonts::poppins(kBoxTextSize, 700));
        setTextTone(this, TextTone::Primary);
        setContentsMargins(14, 12, 14, 12);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kBoxTint));
        painter.drawRoundedRect(QRectF(rect()), kBoxRadius, kBoxRadius);
        // Qt allows one active painter per widget, so this one has to end before the base class
        // paints the text over the box.
        painter.end();
        TextLabel::paintEvent(event);
    }
};

class SendButton : public QAbstractButton {
public:
    SendButton(const QString &label, QWidget *parent) : QAbstractButton(parent)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFont(AppFonts::poppins(14, 600));
    }
    QSize sizeHint() const override
    {
        // The 40 is the 8 px gap between icon and text plus 16 px at each side: a label 100 px
        // wide gives 100 + 18 + 40 = 158.
        return QSize(QFontMetrics(font()).horizontalAdvance(text()) + kSendIconSize + 40, kSendHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::brandGradient(QRectF(rect())));
        painter.drawRoundedRect(QRectF(rect()), kSendRadius, kSendRadius);
        const QFontMetrics metrics(font());
        const int content = kSendIconSize + 8 + metrics.horizontalAdvance(text());
        // Centres icon, gap and text as one group: at a width of 158 with a 100 px label, content
        // is 126 and x is 16.
        const double x = (width() - content) / 2.0;
        paintIcon(painter, AppIcon::Send,
                  QRectF(x, (height() - kSendIconSize) / 2.0, kSendIconSize, kSendIconSize), AppAccent::white,
                  true);
        painter.setPen(AppAccent::white);
        painter.drawText(QRectF(x + kSendIconSize + 8, 0, width(), height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

} // namespace

namespace PaymentContact {

// Both patterns have to match. The host needs at least two parts joined by a dot, so "t.me"
// passes, while "localhost" or a value with a scheme or a path fails. Default settings carry no
// user name and so count as not configured.
bool Settings::isConfigured() const
{
    static const QRegularExpression user(QStringLiteral("^[A-Za-z0-9_]{3,32}$"));
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    return user.match(userName).hasMatch() && host.match(linkPrefix).hasMatch();
}

void configure(const Settings &settings)
{
    g_settings = settings;
    // One leading "@" is dropped, so "@admin_1" is stored as "admin_1". A second one would stay
    // and make isConfigured() fail.
    if (g_settings.userName.startsWith(QLatin1Char('@')))
        g_settings.userName.remove(0, 1);
}

const Settings &settings()
{
    return g_settings;
}

void setNotConfiguredText(std::function<QString(const QWidget *)> text)
{
    g_notConfigured = std::move(text);
}

QString notConfiguredText(const QWidget *context)
{
    if (g_notConfigured)
        return g_notConfigured(context);
    return QStringLiteral("To'lov uchun aloqa sozlanmagan: administrator ko'rsatilmagan.");
}

} // namespace PaymentContact

QUrl paymentContactUri(const QString &text)
{
    const PaymentContact::Settings &settings = PaymentContact::settings();
    if (!settings.isConfigured())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(settings.linkPrefix);
    // With a host set, the path has to start with "/", or QUrl treats the whole URL as invalid.
    url.setPath(QLatin1Char('/') + settings.userName);
    // Encoded as a query value: '&', '=', '+' and '#' in the text stay part of it.
    if (!text.isEmpty())
        url.setQuery(QStringLiteral("text=") + QString::fromLatin1(QUrl::toPercentEncoding(text)),
                     QUrl::StrictMode);
    return url;
}

// Takes the text by value, because a suspended coroutine could outlive a string it only refers to.
// The settings are read before the single wait at the end, so explanation and buttons agree within
// one dialog.
Task<> showPaymentContactDialog(QWidget *context, QString text)
{
    const PaymentContact::Settings &settings = PaymentContact::settings();
    const bool configured = settings.isConfigured();
    QPointer<ModalLayer> layer = newDialogLayer(context, DialogMetrics::kWidth + 40);
    layer->setObjectName(QStringLiteral("paymentContactDialog"));
    QVBoxLayout *column = layer->cardLayout();

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto *icon = new IconView(AppIcon::Telegram, kTitleIconSize, TextTone::Accent, layer->card());
    icon->setFilled(true);
    titleRow->addWidget(icon, 0, Qt::AlignVCenter);
    auto *title = new TextLabel(QStringLiteral("To'lov uchun bog'laning"), layer->card());
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setWordWrap(true);
    AppTextStyles::apply(title, TextStyleName::Heading3);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    if (!text.isEmpty()) {
        auto *box = new DescriptionBox(text, layer->card());
        box->setObjectName(QStringLiteral("paymentDescription"));
        column->addWidget(box);
    }
    const QString explanation =
        configured
            ? QStringLiteral("To'lov ilova ichida qabul qilinmaydi. Telegramda administratorga (@") +
                  settings.userName +
                  QStringLiteral(") yozing — to'lovni u bilan kelishasiz, so'ng xizmat faollashtiriladi.")
            : PaymentContact::notConfiguredText(context);
    auto *body = new TextLabel(explanation, layer->card());
    body->setObjectName(QStringLiteral("dialogText"));
    body->setWordWrap(true);
    AppTextStyles::apply(body, TextStyleName::Body1);
    setTextTone(body, TextTone::Secondary);
    column->addWidget(body);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *closeAction = new DialogAction(QStringLiteral("Yopish"), false, layer->card());
    closeAction->setObjectName(QStringLiteral("closeAction"));
    actions->addWidget(closeAction);
    QObject::connect(closeAction, &QPushButton::clicked, layer, [layer] { layer->close(); });
    if (configured) {
        auto *send = new SendButton(QLatin1Char('@') + settings.userName + QStringLiteral(" ga yozish"),
                                    layer->card());
        send->setObjectName(QStringLiteral("sendAction"));
        actions->addWidget(send);
        // Built now, from the same settings as the button's label, so a later configure() does not
        // change an open dialog. FullyEncoded keeps the percent escapes: "&" in the text still
        // travels as %26.
        const QString link = paymentContactUri(text).toString(QUrl::FullyEncoded);
        // The inner lambda takes layer and link as parameters instead of capturing them: a
        // coroutine copies its parameters into its own frame, while captures live in the lambda
        // object, which is gone once the handler returns. The QPointer turns null if the layer is
        // deleted during the launch, hence the check before close().
        QObject::connect(send, &QAbstractButton::clicked, layer, [layer, link] {
            [](QPointer<ModalLayer> layer, QString link) -> Task<> {
                // A chat that cannot be opened leaves the dialog open.
                if (co_await platform::launchUrl(link) && layer)
                    layer->close();
            }(layer, link);
        });
    }
    column->addLayout(actions);
    co_await layer->exec();
}
