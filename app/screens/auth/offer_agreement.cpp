/*
 * Shows the public offer agreement and collects consent to it. The checkbox row has two ways in:
 * its box reports the opposite of the current value, while a click on the sentence opens a bottom
 * sheet whose accept button reports true. Neither changes the tick by itself; the owner answers
 * onChanged with setValue. The sheet's height rests on one number, its fraction of the parent's
 * height: dragging the top area changes it, and the body's size hint turns it into pixels.
 */
#include "screens/auth/offer_agreement.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "widgets/accessible_controls.h"
#include "widgets/bottom_sheet.h"
#include "widgets/form_controls.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kOfferAgreementBoxRadius = 6;
// The border is drawn by a pen centred on its path, so the painting code insets the box by half of
// this.
constexpr double kBoxBorder = 2;
constexpr int kOfferAgreementCheckIcon = 18;
constexpr int kSentenceGap = 10;
constexpr double kSentenceSize = 13;
constexpr int kOfferAgreementSheetRadius = 24;
const QMargins kOfferAgreementSheetPadding{20, 10, 20, 20};
constexpr int kOfferAgreementHandleGap = 12;
constexpr double kOfferAgreementTitleSize = 17;
constexpr int kCloseIconSize = 22;
// Used twice: as the gap above the divider line and as the margin above and below the text inside
// the scroll area.
constexpr int kDividerGap = 8;
constexpr double kOfferAgreementTextSize = 13;
constexpr int kOfferAgreementButtonGap = 14;
// Dragged this far below the lowest stop, the sheet closes.
constexpr double kCloseBelow = 0.12;

// Adjacent literals join into one string, so a line ends only where \n is written. The breaks
// between literals are invisible to the reader, and a literal that continues a sentence needs its
// space at the end of the one before.
const QString kAgreement = QStringLiteral(
    "1. ATAMALAR VA TA'RIFLAR\n"
    "1.1. Platforma — Tovrel dasturiy ta'minoti hamda uning o'quvchilar va ustozlar uchun "
    "mo'ljallangan ilovalari.\n"
    "1.2. Ijrochi — Platforma ma'muri, o'zini o'zi band qilgan shaxs [Sizning F.I.O.].\n"
    "1.3. Ustoz — Platformada ro'yxatdan o'tgan, 7 xonali ID kodga ega bo'lgan va pullik yoki bepul "
    "ta'lim xizmatlarini taklif etuvchi foydalanuvchi.\n"
    "1.4. O'quvchi — Platformada ro'yxatdan o'tgan, 9 xonali ID kodga ega bo'lgan ta'lim oluvchi.\n"
    "1.5. Kontent — Ustoz tomonidan yaratilgan va Platformaga yuklangan darslar, testlar, audio va "
    "video materiallar.\n"
    "\n"
    "2. PLATFORMA ICHKI QOIDALARI VA KONTENTGA QO'YILADIGAN TALABLAR\n"
    "2.1. Ustoz faqat o'zi yaratgan yoki muallifning ruxsati olingan kontentni joylashtiradi. "
    "Boshqa mualliflarning ishlarini o'zlashtirish (plagiat) qat'iyan man etiladi.\n"
    "2.2. Kontentda va profilda haqoratli, odob-axloq me'yorlariga zid so'zlar va tasvirlardan "
    "foydalanish taqiqlanadi.\n"
    "2.3. Kontentda va profilda tashqi ijtimoiy tarmoqlarga havolalar hamda ta'limga aloqador "
    "bo'lmagan reklamalar joylashtirilmaydi.\n"
    "2.4. Boshqa shaxs nomidan profil ochish va o'zini boshqa shaxs sifatida ko'rsatish man etiladi.\n"
    "\n"
    "3. QOIDABUZARLIKLAR VA BLOKLASH TIZIMI (SANKTSIYALAR)\n"
    "3.1. Ushbu shartnoma qoidalari buzilgani aniqlanganda quyidagi choralar qo'llaniladi:\n"
    "- birinchi, ikkinchi va uchinchi qoidabuzarlikda Ustozga tizim orqali ogohlantirish yuboriladi "
    "va qoidaga zid material Platformadan o'chiriladi;\n"
    "- to'rtinchi qoidabuzarlikda Ustoz profili butunlay bloklanadi, uning ma'lumotlari o'chiriladi "
    "va ushbu shaxs Platformada qayta ro'yxatdan o'tishi mumkin emas.\n"
    "\n"
    "4. MOLIYAVIY MUNOSABATLAR VA JAVOBGARLIKNING CHEKLANISHI\n"
    "4.1. Pullik kontent uchun to'lovlar bevosita Ustoz va O'quvchi o'rtasida amalga oshiriladi; "
    "Platforma to'lovlarni qabul qilmaydi va ular orqali o'tkazmaydi.\n"
    "4.2. Ustoz va O'quvchi o'rtasida to'lovlar yoki ta'lim sifati bo'yicha yuzaga kelgan nizolar "
    "uchun Platforma javobgar emas.\n"
    "4.3. Ustoz o'zi taqdim etayotgan xizmatlar bo'yicha soliq va boshqa majburiyatlarni mustaqil "
    "bajaradi.\n"
    "\n"
    "5. YAKUNIY QOIDALAR\n"
    "5.1. Ushbu shartnoma Ustoz Platformada ro'yxatdan o'tgan paytdan boshlab kuchga kiradi va "
    "muddatsiz amal qiladi.\n"
    "5.2. Ma'mur shartnoma shartlariga o'zgartirish kiritish huquqiga ega; o'zgarishlar Platformada "
    "e'lon qilingan kundan boshlab amal qiladi.\n"
    "5.3. Ro'yxatdan o'tish vaqtida shartnoma shartlarini qabul qilish Ustozning ushbu shartnomaga "
    "to'liq rozilik bildirganini anglatadi.");

class OfferAgreementDivider : public QWidget {
public:
    explicit OfferAgreementDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    // The colour is looked up at each paint instead of being stored, so a repaint is enough to
    // pick up a changed palette.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), appColors(this).divider); }
};

} // namespace

// Returns a reference to the constant above, the same string the sheet displays, so no copy is
// made.
const QString &offerAgreementText()
{
    return kAgreement;
}

// ---- OfferAgreementCheckbox

class OfferAgreementCheckbox::Box : public QAbstractButton {
public:
    // The button is not checkable and holds no state. It asks its owner for the value while
    // painting, so a click alone doesn't change how it looks.
    explicit Box(OfferAgreementCheckbox *owner) : QAbstractButton(owner), m_owner(owner)
    {
        setFixedSize(kBoxSize, kBoxSize);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half the pen width is taken off each side, since a stroke spreads evenly around its
        // path. With a 24 px box and a 2 px border the path runs from 1 to 23 and the stroke
        // covers 0 to 2 at the left edge; without the inset its outer half would be clipped.
        const QRectF box =
            QRectF(rect()).adjusted(kBoxBorder / 2, kBoxBorder / 2, -kBoxBorder / 2, -kBoxBorder / 2);
        if (m_owner->value()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::violet);
            painter.drawRoundedRect(box, kOfferAgreementBoxRadius, kOfferAgreementBoxRadius);
            // Centres the check mark: (24 - 18) / 2 leaves 3 px on each side.
            const QRectF mark((width() - kOfferAgreementCheckIcon) / 2.0,
                              (height() - kOfferAgreementCheckIcon) / 2.0, kOfferAgreementCheckIcon,
                              kOfferAgreementCheckIcon);
            paintIcon(painter, AppIcon::Check, mark, AppAccent::white);
            return;
        }
        painter.setPen(QPen(AppAccent::violet, kBoxBorder));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, kOfferAgreementBoxRadius, kOfferAgreementBoxRadius);
    }

private:
    OfferAgreementCheckbox *m_owner;
};

// Builds the row and wires both ways of answering. The sentence stretches and wraps, while the box
// keeps to the top, level with the first line when the text takes several.
OfferAgreementCheckbox::OfferAgreementCheckbox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("offerAgreement"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSentenceGap);
    m_box = new Box(this);
    m_box->setObjectName(QStringLiteral("offerTick"));
    row->addWidget(m_box, 0, Qt::AlignTop);
    m_sentence = new TextLabel(this);
    m_sentence->setObjectName(QStringLiteral("offerSentence"));
    m_sentence->setWordWrap(true);
    m_sentence->setFont(AppFonts::poppins(kSentenceSize));
    m_sentence->setCursor(Qt::PointingHandCursor);
    setTextTone(m_sentence, TextTone::Secondary);
    // Our own sentence with its link in colour; it holds no outside text.
    m_sentence->setTextFormat(Qt::RichText);
    // A label has no clicked signal, so its mouse events are caught in eventFilter below.
    m_sentence->installEventFilter(this);
    // A reader presses it as a click does: it opens the agreement.
    accessible::markPressable(m_sentence);
    row->addWidget(m_sentence, 1);
    // Reports the wanted value and leaves m_value as it is. From an unticked box the owner
    // receives true, and the tick appears only once it calls setValue(true); an owner that ignores
    // the call keeps the box unticked.
    connect(m_box, &QAbstractButton::clicked, this, [this] {
        if (onChanged)
            onChanged(!m_value);
    });
    retranslate();
}

QAbstractButton *OfferAgreementCheckbox::box() const
{
    return m_box;
}

// Doesn't call onChanged, so the owner can call this from inside that callback without a loop. As
// the button is not checkable, the accessible description carries the tick for screen readers.
void OfferAgreementCheckbox::setValue(bool value)
{
    m_value = value;
    m_box->setAccessibleDescription(value ? QStringLiteral("✓") : QString());
    m_box->update();
}

void OfferAgreementCheckbox::changeEvent(QEvent *event)
{
    // Qt sends this event when the language changes. The sentence is assembled from translated
    // pieces and has to be built again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

bool OfferAgreementCheckbox::eventFilter(QObject *watched, QEvent *event)
{
    // The whole sentence reacts, not just the coloured words, which are a styled span and no real
    // link. Other buttons and other events go on to the base class.
    if (watched == m_sentence && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The sheet keeps this callback while it is open, and the row may be destroyed in the
        // meantime; the QPointer then reads null and the acceptance is dropped. Accepting reports
        // true whatever the present value, so it can't untick a ticked box as a click on the box
        // would.
        QPointer<OfferAgreementCheckbox> self(this);
        showOfferAgreementSheet(this, [self] {
            if (self && self->onChanged)
                self->onChanged(true);
        });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void OfferAgreementCheckbox::retranslate()
{
    // The sentence is cut in three because the link stands in a different place in each language:
    // in the middle in Uzbek, at the end in English, where the last piece is empty.
    const QString link =
        tr2(this, QStringLiteral("ommaviy oferta shartnomasi"), QStringLiteral("public offer agreement"));
    const QString before = tr2(this, QStringLiteral("Men "), QStringLiteral("I accept the "));
    const QString after = tr2(this, QStringLiteral(" shartlarini qabul qilaman"), QString());
    // The label reads rich text, so each piece is escaped before it goes between the tags. The
    // four values are passed in one arg call, which fills the markers in a single pass; a percent
    // sign with a digit inside a text would not be replaced again.
    m_sentence->setText(
        QStringLiteral("%1<span style=\"color:%2; font-weight:700; text-decoration:underline\">"
                       "%3</span>%4")
            .arg(before.toHtmlEscaped(), AppAccent::css(AppAccent::violet), link.toHtmlEscaped(),
                 after.toHtmlEscaped()));
    // The accessible names use the plain pieces, so no markup is read aloud. Box and sentence get
    // the same name.
    m_sentence->setAccessibleName(before + link + after);
    m_box->setAccessibleName(before + link + after);
}

// ---- OfferAgreementSheet

// The sheet's content, as tall as the sheet's share of the window.
class OfferAgreementSheet::Body : public QWidget {
public:
    explicit Body(OfferAgreementSheet *sheet) : QWidget(sheet->card()), m_sheet(sheet) {}
    // Its height is the sheet's share, whatever the text inside would wrap to.
    bool hasHeightForWidth() const override { return false; }
    // Goes with hasHeightForWidth: the layout takes the height from sizeHint and doesn't stretch
    // the sheet to fit the wrapped agreement, which scrolls instead.
    int heightForWidth(int) const override { return -1; }
    // The width stays what the inner layout asks for; only the height is replaced. A parent 800 px
    // tall at a fraction of 0.85 gives 680. Without a parent a fixed 600 is used.
    QSize sizeHint() const override
    {
        const QWidget *host = m_sheet->parentWidget();
        const int height = host ? static_cast<int>(host->height() * m_sheet->fraction()) : 600;
        return QSize(QWidget::sizeHint().width(), height);
    }

private:
    OfferAgreementSheet *m_sheet;
};

// Builds the sheet from top to bottom: drag area, divider, scrolling text, button. Whether
// onAccept is set decides between asking for consent and only showing the text, and it is stored
// before the body runs because the button depends on it.
OfferAgreementSheet::OfferAgreementSheet(QWidget *anchor, std::function<void()> onAccept)
    : ModalLayer(anchor, Placement::Bottom), m_onAccept(std::move(onAccept))
{
    setObjectName(QStringLiteral("offerSheet"));
    setCardRadius(kOfferAgreementSheetRadius);
    cardLayout()->setContentsMargins(0, 0, 0, 0);
    m_body = new Body(this);
    cardLayout()->addWidget(m_body);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(kOfferAgreementSheetPadding);
    column->setSpacing(0);

    m_dragArea = new QWidget(m_body);
    auto *top = new QVBoxLayout(m_dragArea);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(new DragHandle(m_dragArea), 0, Qt::AlignHCenter);
    top->addSpacing(kOfferAgreementHandleGap);
    auto *header = new QHBoxLayout;
    m_title = new TextLabel(m_dragArea);
    m_title->setObjectName(QStringLiteral("offerTitle"));
    m_title->setFont(AppFonts::poppins(kOfferAgreementTitleSize, 700));
    m_title->setWordWrap(true);
    setTextTone(m_title, TextTone::Primary);
    header->addWidget(m_title, 1);
    m_closeIcon = new IconButton(AppIcon::Close, kCloseIconSize, m_dragArea);
    m_closeIcon->setObjectName(QStringLiteral("offerClose"));
    m_closeIcon->setAccessibleName(tr2(m_dragArea, QStringLiteral("Yopish"), QStringLiteral("Close")));
    m_closeIcon->setTone(TextTone::Secondary);
    header->addWidget(m_closeIcon);
    top->addLayout(header);
    // Handle and title lie inside this area, and mouse events they leave unhandled travel up to
    // it, so a drag may start on them too. The scroll area is outside it, so scrolling the text
    // doesn't resize the sheet.
    m_dragArea->installEventFilter(this);
    column->addWidget(m_dragArea);
    column->addSpacing(kDividerGap);
    column->addWidget(new OfferAgreementDivider(m_body));

    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("offerScroll"));
    // The label is given the viewport's width and wraps to it, which is why the horizontal scroll
    // bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setThemeRole(scroll->viewport(), ThemeRole::Transparent);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    m_text = new TextLabel(kAgreement);
    m_text->setObjectName(QStringLiteral("offerText"));
    m_text->setWordWrap(true);
    // Plain text keeps the line breaks of the agreement; read as rich text they would collapse
    // into spaces.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(AppFonts::poppins(kOfferAgreementTextSize));
    // These margins belong to the label, so they scroll along with the text instead of staying as
    // fixed strips.
    m_text->setContentsMargins(0, kDividerGap, 0, kDividerGap);
    m_text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setTextTone(m_text, TextTone::Primary);
    scroll->setWidget(m_text);
    column->addWidget(scroll, 1);
    column->addSpacing(kOfferAgreementButtonGap);

    // With a callback the sheet gets the filled accept button, without one an outlined close
    // button. Both are kept as QAbstractButton, so the text, name and click code below serves
    // either.
    if (m_onAccept) {
        auto *accept = new GradientButton(m_body);
        accept->setFixedHeight(kButtonHeight);
        m_button = accept;
    } else {
        auto *close = new OutlineButton(m_body);
        close->setFixedHeight(kButtonHeight);
        m_button = close;
    }
    m_button->setObjectName(QStringLiteral("offerButton"));
    column->addWidget(m_button);

    const QString title =
        tr2(anchor, QStringLiteral("Ommaviy oferta shartnomasi"), QStringLiteral("Public offer agreement"));
    m_title->setText(title);
    m_closeIcon->setAccessibleName(tr2(anchor, QStringLiteral("Yopish"), QStringLiteral("Close")));
    m_button->setText(m_onAccept ? tr2(anchor, QStringLiteral("Qabul qilaman"), QStringLiteral("Accept"))
                                 : tr2(anchor, QStringLiteral("Yopish"), QStringLiteral("Close")));
    m_button->setAccessibleName(m_button->text());

    // The icon closes without running the callback, as does dragging the sheet down, so leaving
    // this way never counts as consent.
    connect(m_closeIcon, &QAbstractButton::clicked, this, &ModalLayer::close);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // The callback is copied to a local before closing, and after close() no member is read.
        // It therefore still runs if closing disposes of the sheet, and it runs with the sheet
        // already closed.
        std::function<void()> accept = m_onAccept;
        close();
        if (accept)
            accept();
    });
}

// Values outside the range are pulled to its ends: 0.30 becomes 0.50 and 1.20 becomes 0.95. The
// geometry update is what makes the change visible, as it has the layout ask the body for its size
// hint again.
void OfferAgreementSheet::setFraction(double fraction)
{
    m_fraction = std::clamp(fraction, kMinFraction, kMaxFraction);
    m_body->updateGeometry();
}

bool OfferAgreementSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dragArea) {
        // The cast comes before the type is known, so the pointer may be used only in the mouse
        // cases below.
        auto *mouse = static_cast<QMouseEvent *>(event);
        // At least 1, because the drag distance is divided by it.
        const int hostHeight = std::max(1, parentWidget() ? parentWidget()->height() : height());
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_dragging = true;
            // Start position and start fraction are kept for the whole drag, and each move is
            // measured from them, so rounding doesn't add up. Global coordinates are needed
            // because the area itself moves as the sheet changes height.
            m_dragStartY = static_cast<int>(mouse->globalPosition().y());
            m_dragStartFraction = m_fraction;
            return true;
        case QEvent::MouseMove:
            // Moving down raises y and lowers the fraction. In a parent 800 px tall, a drag from
            // 0.85 that goes 80 px down gives 0.85 - 80 / 800 = 0.75.
            if (m_dragging)
                setFraction(m_dragStartFraction - (mouse->globalPosition().y() - m_dragStartY) / hostHeight);
            // Moves without a press before them are not consumed.
            return m_dragging;
        case QEvent::MouseButtonRelease: {
            if (!m_dragging)
                break;
            m_dragging = false;
            // Worked out again without the clamp, since m_fraction stops at 0.50 and can't tell
            // how much further the pointer went. The sheet closes below 0.50 - 0.12 = 0.38: from
            // 0.85 in an 800 px parent that takes a drag of more than 376 px. A shorter one leaves
            // it at the height last set.
            const double wanted =
                m_dragStartFraction - (mouse->globalPosition().y() - m_dragStartY) / hostHeight;
            if (wanted < kMinFraction - kCloseBelow)
                close();
            return true;
        }
        default:
            break;
        }
    }
    return ModalLayer::eventFilter(watched, event);
}

// The context serves as the sheet's anchor, which also supplies the language for its texts. Called
// without onAccept, this gives the read-only form with the close button.
OfferAgreementSheet *showOfferAgreementSheet(QWidget *context, std::function<void()> onAccept)
{
    auto *sheet = new OfferAgreementSheet(context, std::move(onAccept));
    sheet->exec();
    return sheet;
}
