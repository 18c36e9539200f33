/*
 * Builds the editor page for one video and turns its input into a VideoLesson. The constructor
 * lays out the sections and, for an existing record, copies it into the fields; later input
 * changes a few members and then calls refresh(), which derives what is shown and whether saving
 * is possible. A video comes either from a typed link, whose length checkDuration() asks the
 * service for, or from an uploaded file, which needs a cover. save() checks the input again,
 * builds the record, emits it and hands it to the navigator, whose result pushEditor() returns to
 * the opener.
 */
#include "screens/video/video_dars_qoshish_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/rich/quill_rich_field.h"
#include "screens/rich/typing_sparkle_field.h"
#include "screens/shared/gallery_picture.h"
#include "screens/shared/screen_presence.h"
#include "screens/shared/youtube_check.h"
#include "screens/video/cover_section.h"
#include "services/api_service.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/snack_bar.h"
#include "widgets/transform_effect.h"
#include "widgets/web_image.h"

#include <QBuffer>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kVideoDarsQoshishPadding = 20;
constexpr int kVideoDarsQoshishSectionGap = 18;
constexpr int kVideoDarsQoshishSaveHeight = 54;
constexpr int kTimeFieldWidth = 76;
constexpr int kVideoDarsQoshishRowGap = 8;
constexpr int kPreviewRowGap = 10;
constexpr int kPreviewNameWidth = 56;
constexpr int kCheckBox = 22;
constexpr int kMiniIcon = 18;
constexpr int kMiniBox = 30;
constexpr int kVideoDarsQoshishRadius = 14;
constexpr int kVideoDarsQoshishSmallRing = 16;
constexpr int kMsgMs = 3000;
constexpr double kVideoDarsQoshishLabelSize = 13;
constexpr double kVideoDarsQoshishSmallSize = 12;
// How visible the link group stays while locked; refresh() turns it into a veil share of 1 - 0.4 =
// 0.6.
constexpr double kLockedOpacity = 0.4;
constexpr int kFadeMs = 200;
constexpr double kEntranceDrop = 20;
constexpr double kTickedScale = 1.1;
constexpr int kTickMs = 400;
constexpr double kVideoDarsQoshishHoverTint = 0.08;
constexpr double kVideoDarsQoshishChipTint = 0.10;
constexpr double kVideoDarsQoshishChipHoverTint = 0.18;
// Counted twice: sizeHint() adds it to the height as spare room, and paintEvent() moves the chip
// through that room, so the lift never needs space outside the widget.
constexpr int kVideoDarsQoshishChipLift = 2;
constexpr int kVideoDarsQoshishHoverMs = 160;
constexpr int kWiggleMs = 420;
constexpr double kVideoDarsQoshishMiniHoverScale = 1.12;

QLabel *videoDarsQoshishSectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setFont(AppFonts::poppins(kVideoDarsQoshishLabelSize, 600));
    setTextTone(label, TextTone::Secondary);
    return label;
}

// Wraps, so the text may grow over several lines. Some callers pass an empty text and leave
// retranslate() or refresh() to fill it in.
QLabel *smallText(const QString &text, TextTone tone, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(AppFonts::poppins(kVideoDarsQoshishSmallSize));
    setTextTone(label, tone);
    return label;
}

// A rounded panel on the card colour, with an optional border colour.
class Panel : public QWidget {
public:
    // An invalid colour, which is the default, means the theme's divider or card colour. Those are
    // looked up at each paint, so a panel without colours of its own follows a theme change on its
    // next repaint.
    explicit Panel(QWidget *parent, QColor border = {}, QColor fill = {})
        : QWidget(parent), m_border(border), m_fill(fill)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(
            QPen(m_border.isValid() ? m_border : appColors(this).divider, m_border.isValid() ? 1.5 : 1));
        painter.setBrush(m_fill.isValid() ? m_fill : appColors(this).card);
        // The pen is centred on the outline, so half of its width, up to 0.75 px, falls outside
        // the rectangle; the 1 px inset keeps that half from being cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kVideoDarsQoshishRadius,
                                kVideoDarsQoshishRadius);
    }

private:
    QColor m_border;
    QColor m_fill;
};

// A filled single-line field of the editor.
QLineEdit *filledEdit(const QString &hint, QWidget *parent)
{
    // The hint is also the accessible name. Where it does not describe the field, as with "00:00"
    // from timeEdit(), the caller sets another name afterwards.
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);
    edit->setFont(AppFonts::poppins(14));
    edit->setMinimumHeight(40);
    edit->setFrame(false);
    edit->setTextMargins(8, 0, 8, 0);
    edit->setAutoFillBackground(true);
    edit->setBackgroundRole(QPalette::AlternateBase);
    return edit;
}

QLineEdit *timeEdit(QWidget *parent)
{
    QLineEdit *edit = filledEdit(QStringLiteral("00:00"), parent);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFixedWidth(kTimeFieldWidth);
    // This is a hint for on-screen keyboards and does not stop other characters typed on a real
    // one; the input rule installed next deals with the text itself.
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    videotime::applyInputRule(edit, &videotime::timestampInput);
    return edit;
}

// One content rule: a rounded box that ticks, its title and an optional subtitle; the whole row is
// the tap target.
class CheckItem : public QAbstractButton {
public:
    CheckItem(const QString &title, const QString &subtitle, QWidget *parent) : QAbstractButton(parent)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(title);
        auto *line = new QHBoxLayout(this);
        // The tick box is painted by hand and is unknown to the layout, so the left margin keeps
        // its place free: 8 px edge + 22 px box + 12 px gap = 42 px.
        line->setContentsMargins(8 + kCheckBox + 12, 8, 8, 8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_title = new TextLabel(title, this);
        m_title->setTextFormat(Qt::PlainText);
        m_title->setWordWrap(true);
        // Labels lie above the button and would take the press themselves; letting the mouse
        // through makes a tap on the text toggle the row. The subtitle gets the same treatment.
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(m_title);
        if (!subtitle.isEmpty()) {
            QLabel *sub = smallText(subtitle, TextTone::Secondary, this);
            sub->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(sub);
        }
        line->addLayout(texts, 1);
        m_tick = new AnimatedValue(0, kTickMs, Curves::elasticOut(), this, [this] { update(); });
        m_hover =
            new AnimatedValue(0, kVideoDarsQoshishHoverMs, Curves::easeOut(), this, [this] { update(); });
        // Reacting to toggled rather than clicked means a setChecked() from code, as when an
        // existing record is loaded, animates and restyles the row too.
        connect(this, &QAbstractButton::toggled, this, [this](bool on) {
            m_tick->animateTo(on ? 1 : 0);
            restyle();
        });
        restyle();
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    // The wrapped title and subtitle get taller as the row gets narrower, so the height has to be
    // asked for a given width; without these overrides long rules could be cut off in a narrow
    // window.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->heightForWidth(width); }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        m_hover->animateTo(1);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        m_hover->animateTo(0);
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_hover->value() > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(
                AppAccent::withOpacity(AppAccent::amber, kVideoDarsQoshishHoverTint * m_hover->value()));
            painter.drawRoundedRect(rect(), 10, 10);
        }
        // The animation counts just while the row is ticked, so unticking returns the box to its
        // plain size at once. A settled tick gives 1 + 0.1 * 1 = 1.1; the elastic curve passes 1
        // on its way, so the box is briefly larger than that.
        const double scale = isChecked() ? 1 + (kTickedScale - 1) * m_tick->value() : 1;
        const double side = kCheckBox * scale;
        // Growth is split over both sides to keep the centre still: at scale 1.1 the side is 24.2,
        // and the left edge moves from 8 to 8 + (22 - 24.2) / 2 = 6.9.
        const QRectF box(8 + (kCheckBox - side) / 2, 10 + (kCheckBox - side) / 2, side, side);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::violet);
            painter.drawRoundedRect(box, 6, 6);
            paintIcon(painter, AppIcon::Check, box.adjusted(3, 3, -3, -3), AppAccent::white);
        } else {
            painter.setPen(QPen(AppAccent::amber, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 6, 6);
        }
    }

private:
    void restyle() { m_title->setFont(AppFonts::poppins(13, isChecked() ? 600 : 400)); }

    QLabel *m_title = nullptr;
    AnimatedValue *m_tick = nullptr;
    AnimatedValue *m_hover = nullptr;
};

// The small violet chip that adds a chapter; it lifts and turns its plus under the mouse.
class AddChip : public QAbstractButton {
public:
    AddChip(const QString &label, QWidget *parent) : QAbstractButton(parent)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        m_hover =
            new AnimatedValue(0, kVideoDarsQoshishHoverMs, Curves::easeOut(), this, [this] { update(); });
    }
    QSize sizeHint() const override
    {
        // Must use the same font as paintEvent(), or the text would not fit its chip. The 44 px
        // cover the 30 px left of the text, where the plus sits, and the 10 px right of it, with 4
        // px to spare.
        const QFontMetrics metrics(AppFonts::poppins(kVideoDarsQoshishSmallSize, 600));
        return QSize(metrics.horizontalAdvance(text()) + 44, 32 + kVideoDarsQoshishChipLift);
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        m_hover->animateTo(1);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        m_hover->animateTo(0);
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        const double hover = m_hover->value();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The height stays the same while the top moves: 2 px down at rest, 0 at full hover. In
        // between the chip follows the animation, so at hover 0.5 it sits 1 px down.
        const QRectF box =
            QRectF(0, kVideoDarsQoshishChipLift * (1 - hover), width(), height() - kVideoDarsQoshishChipLift);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(
            AppAccent::violet, kVideoDarsQoshishChipTint +
                                   (kVideoDarsQoshishChipHoverTint - kVideoDarsQoshishChipTint) * hover));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const QRectF icon(box.left() + 10, box.center().y() - 8, 16, 16);
        // The origin is moved to the icon's centre and the icon is drawn around it, so the plus
        // turns on the spot instead of swinging round the widget's corner. The state is restored
        // before the text, which must not turn.
        painter.save();
        painter.translate(icon.center());
        painter.rotate(90 * hover);
        paintIcon(painter, AppIcon::Add, icon.translated(-icon.center()), AppAccent::violet);
        painter.restore();
        painter.setPen(AppAccent::violet);
        painter.setFont(AppFonts::poppins(kVideoDarsQoshishSmallSize, 600));
        painter.drawText(box.adjusted(30, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    AnimatedValue *m_hover = nullptr;
};

// A red close icon in a small rounded square; it swells under the mouse and wiggles when tapped.
class CoverIconAction : public QAbstractButton {
public:
    CoverIconAction(const QString &name, QWidget *parent) : QAbstractButton(parent)
    {
        setAccessibleName(name);
        setToolTip(name);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kMiniBox, kMiniBox);
        m_hover =
            new AnimatedValue(0, kVideoDarsQoshishHoverMs, Curves::easeOut(), this, [this] { update(); });
        m_tap = new AnimationClock(kWiggleMs, this, [this] { update(); });
        // Starts on the press, not on the click, so the wiggle is already running while the button
        // is held. Another press starts it from the beginning.
        connect(this, &QAbstractButton::pressed, m_tap, &AnimationClock::restart);
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        m_hover->animateTo(1);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        m_hover->animateTo(0);
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        const double hover = m_hover->value();
        // Runs from 0 to 1 over the wiggle. The sine makes three full swings while (1 - t) shrinks
        // them: at t = 1/12 the angle is 12 * 1 * 11/12 = 11 degrees. At both ends the angle is
        // exactly 0, so the icon rests upright.
        const double t = m_tap->value();
        // A short decaying wiggle.
        const double angle = t > 0 && t < 1 ? 12 * std::sin(t * 3 * 2 * M_PI) * (1 - t) : 0;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(angle);
        painter.scale(1 + (kVideoDarsQoshishMiniHoverScale - 1) * hover,
                      1 + (kVideoDarsQoshishMiniHoverScale - 1) * hover);
        // Coordinates are relative to the centre, where the painter was moved so that turning and
        // scaling happen around it. The square is 26 px wide, and at full hover 26 * 1.12 = 29.12
        // still fits the 30 px widget.
        const QRectF box(-kMiniBox / 2.0 + 2, -kMiniBox / 2.0 + 2, kMiniBox - 4, kMiniBox - 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::red, 0.06 + 0.10 * hover));
        painter.drawRoundedRect(box, 8, 8);
        paintIcon(painter, AppIcon::Close, QRectF(-kMiniIcon / 2.0, -kMiniIcon / 2.0, kMiniIcon, kMiniIcon),
                  AppAccent::red);
    }

private:
    AnimatedValue *m_hover = nullptr;
    AnimationClock *m_tap = nullptr;
};

// The background colour laid over a widget, so that it seems to fade; a veil, not an opacity
// effect, since the fields below carry effects of their own.
class Veil : public QWidget {
public:
    // A share of 1 hides the page completely and 0 leaves it untouched. The veil has to be raised
    // above its siblings to cover them, so create it after the widgets it should lie over, or
    // raise it again later.
    explicit Veil(QWidget *page, double share) : QWidget(page), m_share(share)
    {
        // The veil covers the whole page even when fully transparent; without this it would
        // swallow every click meant for the fields below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child is not told when its parent changes size, and the veil is in no layout, so it
        // watches the page and copies its rectangle on each resize.
        page->installEventFilter(this);
        setGeometry(page->rect());
        raise();
        show();
    }
    double share() const { return m_share; }
    void setShare(double share)
    {
        m_share = share;
        update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // The event is only observed here; passing it on to the base keeps the page's own resize
        // handling going.
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppAccent::withOpacity(appColors(this).background, m_share));
    }

private:
    double m_share;
};

// Case-sensitive, anywhere in the text, as the watch, embed, shorts and short-link forms.
const QRegularExpression &fullYoutubeLink()
{
    // Built once and shared by later calls. Eleven id characters must follow the prefix, so ten do
    // not match, while twelve do since nothing anchors the end. A watch link with another
    // parameter before "v" does not match either; onUrlChanged() then leaves it to the delayed
    // check.
    static const QRegularExpression pattern(QStringLiteral(
        R"((youtube\.com/watch\?v=|youtube\.com/embed/|youtube\.com/shorts/|youtu\.be/)[A-Za-z0-9_-]{11})"));
    return pattern;
}

Task<std::optional<QString>> videoDarsQoshishFileDialogPicker(QWidget *parent)
{
    // This static dialog blocks in its own event loop until it closes, so the page can be
    // destroyed meanwhile; the caller has to test that it still exists afterwards. An empty path
    // means the dialog was cancelled.
    const QString path =
        QFileDialog::getOpenFileName(parent, QStringLiteral("Galereyadan tanlash"), QString(),
                                     QStringLiteral("Rasmlar (*.png *.jpg *.jpeg *.webp *.bmp)"));
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

// The picked picture as the gallery gives it: at most 1280 wide, JPEG of quality 80.
Task<QByteArray> reencodeGalleryPicture(const QString &path)
{
    // QWIDGETSIZE_MAX as the height puts no practical limit on it, so the width alone bounds the
    // picture. This is not a coroutine itself: it hands on the task of the off-thread work.
    return ::reencodeGalleryPictureOffThread(path, VideoDarsQoshishScreen::kGalleryQuality,
                                             QSize(VideoDarsQoshishScreen::kGalleryMaxWidth, QWIDGETSIZE_MAX),
                                             VideoDarsQoshishScreen::kGalleryMaxBytes);
}

// The index of a title is also the index in m_rules and m_ruleItems and the number in the row's
// object name. buildRules() gives the first one a subtitle, so reordering the titles means moving
// that too. The texts are UTF-8 and go through QString::fromUtf8.
const char *const kRuleTitles[VideoDarsQoshishScreen::kRuleCount] = {
    "Kontentda reklama mavjud emas.",
    "Kontent o'zimga tegishli yoki muallif ruxsatiga egaman.",
    "Kontentda nojo'ya so'zlar, haqorat, diniy yoki siyosiy targ'ibot mavjud emas.",
    "Kontent O'zbekiston Respublikasi qonunchiligiga zid emas.",
    "Platforma qoidalariga roziman.",
};

// One name for each preview window, in the order of the PreviewSegments pairs start1/end1 to
// start4/end4.
const char *const kPreviewNames[4] = {"Boshi", "O'rtasi 1", "O'rtasi 2", "Oxiri"};

} // namespace

// One chapter: its line with the time, the title and the remove action.
struct VideoDarsQoshishScreen::ChapterRow {
    // Parent of the three widgets below, so deleting it deletes them as well. The struct itself is
    // a plain allocation made in addTimestamp() and deleted in removeTimestamp().
    QWidget *line = nullptr;
    QLineEdit *time = nullptr;
    QLineEdit *title = nullptr;
    QAbstractButton *remove = nullptr;
};

// Sets the wording and leaves the switches of Flavour, such as chaptersLast or lockLinkForFile, at
// their defaults.
VideoDarsQoshishScreen::Flavour VideoDarsQoshishScreen::lessonFlavour()
{
    Flavour flavour;
    flavour.newTitle = QStringLiteral("Video dars qo'shish");
    flavour.editTitle = QStringLiteral("Video darsni tahrirlash");
    flavour.linkHeading = QStringLiteral("YouTube havolasi");
    flavour.descriptionHint = QStringLiteral("Video haqida batafsil yozing:\n- nimalar o'rgatiladi\n- qaysi "
                                             "mavzular bor\n- qaysi sinf uchun\n- qaysi testlarga "
                                             "tayyorlaydi...");
    return flavour;
}

VideoDarsQoshishScreen::VideoDarsQoshishScreen(std::optional<VideoLesson> existingVideo, ApiService &api,
                                               bool isPaid, QWidget *parent)
    : VideoDarsQoshishScreen(lessonFlavour(), std::move(existingVideo), api, isPaid, parent)
{
}

VideoDarsQoshishScreen::VideoDarsQoshishScreen(Flavour flavour, std::optional<VideoLesson> existingVideo,
                                               ApiService &api, bool isPaid, QWidget *parent)
    : Page(
          [] {
              Page::Options options;
              options.body = Page::Body::Scroll;
              options.appBar = true;
              options.backArrow = true;
              // The side padding is added on top of kMaxWidth, 2 * 20 = 40 px in all, so that it
              // does not eat into the width meant for the fields.
              options.maxWidth = kMaxWidth + 2 * kVideoDarsQoshishPadding;
              return options;
          }(),
          parent),
      m_flavour(std::move(flavour)), m_existing(std::move(existingVideo)), m_api(api), m_isPaid(isPaid)
{
    setObjectName(QStringLiteral("VideoDarsQoshishScreen"));
    column()->setSpacing(kVideoDarsQoshishSectionGap);
    // Has to exist before the rich text field is built below, since that field is given this
    // controller to work on; save() reads the description from it.
    m_description = new TextController(QString(), this);
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, [this] { checkDuration(); });

    m_savedBadge = new TextLabel(appBar());
    m_savedBadge->setObjectName(QStringLiteral("savedBadge"));
    m_savedBadge->setFont(AppFonts::poppins(kVideoDarsQoshishSmallSize, 600));
    setTextTone(m_savedBadge, TextTone::Green);
    m_savedBadge->setVisible(isEditing() && m_flavour.savedBadge);
    appBar()->addAction(m_savedBadge);

    buildLinkGroup();
    buildPreviewSection();
    // An empty place in the column directly after the cover section; what is added to it later
    // appears there without disturbing the order of the other sections.
    m_extraSlot = new QVBoxLayout;
    m_extraSlot->setSpacing(kVideoDarsQoshishSectionGap);
    column()->addLayout(m_extraSlot);
    if (!m_flavour.chaptersLast)
        buildChapters();
    auto *descriptionLabel = videoDarsQoshishSectionLabel(QStringLiteral("Video tavsifi"), columnWidget());
    column()->addWidget(descriptionLabel);
    auto *rich = new QuillRichField(m_description, m_flavour.descriptionHint, QuillRichField::kDefaultHeight,
                                    columnWidget());
    rich->setObjectName(QStringLiteral("descriptionField"));
    column()->addWidget(rich);
    if (m_flavour.chaptersLast)
        buildChapters();
    buildRules();
    // A hidden panel goes together with canSave(), which skips the ticks under the same condition;
    // changing one without the other would ask for ticks the user cannot see.
    m_rulesPanel->setVisible(!isEditing() || m_flavour.rulesWhenEditing);
    buildSave();
    column()->addStretch();

    if (m_existing) {
        const VideoLesson &video = *m_existing;
        m_uploaded = video.isUploadedFile;
        if (m_uploaded) {
            // The link of an uploaded file is kept apart and the link field stays empty, since a
            // text in that field stands for the other kind of source.
            m_uploadedLink = video.youtubeUrl;
            m_cover = video.coverImage;
            m_videoKey = videoKeyOf(video.youtubeUrl);
        } else {
            // setText() emits textChanged but not textEdited, so this refreshes the page without
            // running onUrlChanged(), which would start a check for a link that came from the
            // record.
            m_link->setText(video.youtubeUrl);
        }
        m_description->setText(video.description);
        for (const VideoChapter &chapter : video.chapters) {
            // Appends an empty row, which is why the two lines after it can fill
            // m_chapters.last().
            addTimestamp();
            m_chapters.last()->time->setText(chapter.time);
            m_chapters.last()->title->setText(chapter.title);
        }
        m_duration = video.durationSeconds;
        if (video.previewSegments) {
            const PreviewSegments &s = *video.previewSegments;
            // Laid out like m_previewEdits, where window w has its start at 2 * w and its end at 2
            // * w + 1: index 5 is end3, the right field of the third row.
            const qint64 values[8] = {s.start1, s.end1, s.start2, s.end2, s.start3, s.end3, s.start4, s.end4};
            for (int i = 0; i < 8; ++i)
                m_previewEdits[i]->setText(videotime::formatMmSs(values[i]));
        }
        for (int i = 0; i < kRuleCount; ++i) {
            // An existing record starts with its rules ticked. setChecked() reaches the same flag
            // through the toggled handler and also makes the row look ticked.
            m_rules[i] = true;
            m_ruleItems[i]->setChecked(true);
        }
    }
    m_coverSection->setCover(m_cover);
    m_link->installEventFilter(this);

    // The page fades in and settles from 20 px lower.
    auto *veil = new Veil(this, 1);
    const QMargins rest = column()->contentsMargins();
    // One clock drives both effects. At eased 0 the veil is opaque and the top margin is 20 px
    // larger; at eased 0.5 the veil is half gone and 10 px remain. Each tick starts from the saved
    // margins, so nothing adds up and the column ends exactly where it was.
    m_entrance = new AnimationClock(kEntranceMs, this, [this, veil, rest] {
        const double eased = Curves::easeOut().valueForProgress(m_entrance->value());
        veil->setShare(1 - eased);
        column()->setContentsMargins(rest + QMargins(0, qRound((1 - eased) * kEntranceDrop), 0, 0));
    });
    // The veil is needed for the entrance alone and goes when the clock has finished.
    connect(m_entrance, &AnimationClock::completed, veil, &QObject::deleteLater);
    m_entrance->forward();
    // Both calls need the finished widgets: retranslate() looks labels up by name, and refresh()
    // touches nearly each section. Until here the labels that depend on the language are empty.
    retranslate();
    refresh();
}

VideoDarsQoshishScreen::~VideoDarsQoshishScreen() = default;

// Returns a reference to one shared function, so assigning to it replaces the picker for every
// editor in the process. It starts as the file dialog.
VideoDarsQoshishScreen::ImagePicker &VideoDarsQoshishScreen::imagePicker()
{
    static ImagePicker picker = videoDarsQoshishFileDialogPicker;
    return picker;
}

Task<std::optional<VideoLesson>> VideoDarsQoshishScreen::open(QWidget *opener,
                                                              std::optional<VideoLesson> existingVideo,
                                                              ApiService &api, bool isPaid)
{
    // The lambda is mutable because it moves the record into the new screen, so it can be called
    // just once. The service is held by reference and must outlive the screen.
    return pushEditor(opener, [existingVideo = std::move(existingVideo), &api, isPaid]() mutable {
        return new VideoDarsQoshishScreen(std::move(existingVideo), api, isPaid);
    });
}

// Shared way of opening an editor: `make` builds the screen, and it runs after a navigator has
// been found, so no screen is created when there is nowhere to push it.
Task<std::optional<VideoLesson>>
VideoDarsQoshishScreen::pushEditor(QWidget *opener, std::function<VideoDarsQoshishScreen *()> make)
{
    Navigator *navigator = Navigator::of(opener);
    if (!navigator)
        co_return std::nullopt;
    const QVariant result = co_await navigator->pushForResult(make());
    // A screen left without saving yields something other than a VideoLesson. Testing the exact
    // type tells that apart from a result, where value() would quietly give a default lesson.
    if (result.metaType() != QMetaType::fromType<VideoLesson>())
        co_return std::nullopt;
    co_return result.value<VideoLesson>();
}

bool VideoDarsQoshishScreen::containsFullYoutubeLink(const QString &text)
{
    return fullYoutubeLink().match(text).hasMatch();
}

// The key is the last part of the path without its extension: a path ending in
// "/videos/abc123.mp4" gives "abc123", and "v.1.mp4" gives "v.1" since the last dot counts. A
// query after the path plays no part. An invalid link, or a last part that is empty or has no dot,
// gives nothing.
std::optional<QString> VideoDarsQoshishScreen::videoKeyOf(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString path = url.path();
    const QString segment = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    if (segment.isEmpty() || dot < 0)
        return std::nullopt;
    return segment.first(dot);
}

void VideoDarsQoshishScreen::buildLinkGroup()
{
    QWidget *host = columnWidget();
    m_linkGroup = new QWidget(host);
    auto *group = new QVBoxLayout(m_linkGroup);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(8);
    group->addWidget(videoDarsQoshishSectionLabel(m_flavour.linkHeading, m_linkGroup));
    auto *field = new AppTextField(AppIcon::Link, m_linkGroup);
    m_link = field->edit();
    m_link->setObjectName(QStringLiteral("linkField"));
    m_link->setAccessibleName(QStringLiteral("YouTube havolasi"));
    field->setHint(QStringLiteral("YouTube Unlisted video havolasini kiriting"));
    auto *sparkle =
        new TypingSparkleField(field, m_link->font(), QMargins(48, 18, 16, 18), AppAccent::violet);
    sparkle->follow(m_link);
    group->addWidget(new FocusGlow(sparkle, m_linkGroup));
    // Made after the field so that it lies on top of it, and fully transparent at first; refresh()
    // fades it in when the group is locked.
    m_linkVeil = new Veil(m_linkGroup, 0);
    column()->addWidget(m_linkGroup);
    // Two signals with different jobs: textEdited comes from the user's typing and starts a new
    // check, while textChanged also comes from setText() and merely brings the page up to date.
    connect(m_link, &QLineEdit::textEdited, this, &VideoDarsQoshishScreen::onUrlChanged);
    connect(m_link, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_link, &QLineEdit::returnPressed, this, [this] {
        m_link->clearFocus();
        checkDuration();
    });

    m_uploadedNote =
        smallText(QStringLiteral("Video fayl yuklangan — YouTube havolasidan foydalanish uchun avval "
                                 "faylni olib tashlang"),
                  TextTone::Secondary, host);
    m_uploadedNote->setObjectName(QStringLiteral("uploadedNote"));
    column()->addWidget(m_uploadedNote);

    auto *linkBox = new Panel(host);
    linkBox->setObjectName(QStringLiteral("linkBox"));
    auto *boxLine = new QHBoxLayout(linkBox);
    boxLine->setContentsMargins(12, 10, 12, 10);
    auto *play = new IconView(AppIcon::PlayCircle, 20, TextTone::Red, linkBox);
    play->setColor(AppAccent::red);
    boxLine->addWidget(play);
    m_linkBoxText = new TextLabel(linkBox);
    m_linkBoxText->setObjectName(QStringLiteral("linkBoxText"));
    m_linkBoxText->setTextFormat(Qt::PlainText);
    // Ignored lets the layout disregard the width of the text, so a long link cannot push the page
    // wider; refresh() shortens the text to the width the label got.
    m_linkBoxText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_linkBoxText->setFont(AppFonts::poppins(kVideoDarsQoshishLabelSize));
    boxLine->addWidget(m_linkBoxText, 1);
    m_linkBox = linkBox;
    column()->addWidget(m_linkBox);

    auto *done = new OutlineButton(host);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setIcon(AppIcon::Check);
    done->setFixedWidth(150);
    m_done = done;
    connect(done, &QAbstractButton::clicked, this, [this] {
        m_link->clearFocus();
        checkDuration();
    });
    column()->addWidget(done, 0, Qt::AlignRight);

    m_checkingLine = new QWidget(host);
    m_checkingLine->setObjectName(QStringLiteral("checkingLine"));
    auto *checking = new QHBoxLayout(m_checkingLine);
    checking->setContentsMargins(0, 0, 0, 0);
    checking->addWidget(new ProgressRing(kVideoDarsQoshishSmallRing, AppAccent::violet, m_checkingLine));
    // retranslate() finds this label as the first QLabel inside the line, without a name, so
    // another label placed before it would receive the text instead.
    checking->addWidget(smallText(QString(), TextTone::Secondary, m_checkingLine), 1);
    column()->addWidget(m_checkingLine);
}

void VideoDarsQoshishScreen::buildPreviewSection()
{
    QWidget *host = columnWidget();
    m_previewSection = new QWidget(host);
    m_previewSection->setObjectName(QStringLiteral("previewSection"));
    auto *section = new QVBoxLayout(m_previewSection);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *film = new IconView(AppIcon::Movie, 18, TextTone::Accent, m_previewSection);
    head->addWidget(film);
    head->addWidget(
        videoDarsQoshishSectionLabel(QStringLiteral("Preview segmentlari (ixtiyoriy)"), m_previewSection), 1);
    section->addLayout(head);
    m_previewParagraph = smallText(QString(), TextTone::Secondary, m_previewSection);
    m_previewParagraph->setObjectName(QStringLiteral("previewParagraph"));
    section->addWidget(m_previewParagraph);
    auto *card = new Panel(m_previewSection);
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(14, 12, 14, 12);
    rows->setSpacing(kPreviewRowGap);
    for (int w = 0; w < 4; ++w) {
        auto *line = new QHBoxLayout;
        line->setSpacing(10);
        auto *name = new TextLabel(QString::fromUtf8(kPreviewNames[w]), card);
        name->setTextFormat(Qt::PlainText);
        name->setFixedWidth(kPreviewNameWidth);
        name->setFont(AppFonts::poppins(kVideoDarsQoshishSmallSize, 600));
        line->addWidget(name);
        for (int edge = 0; edge < 2; ++edge) {
            QLineEdit *edit = timeEdit(card);
            edit->setObjectName(QStringLiteral("preview%1").arg(w * 2 + edge));
            edit->setAccessibleName(QString::fromUtf8(kPreviewNames[w]) +
                                    (edge == 0 ? QStringLiteral(" boshi") : QStringLiteral(" oxiri")));
            // Window w and edge give the flat index that previewTexts(), fillDefaultPreview() and
            // the loading of a record rely on, for example 2 * 2 + 1 = 5 for the end of the third
            // window.
            m_previewEdits[w * 2 + edge] = edit;
            line->addWidget(edit);
            if (edge == 0)
                line->addWidget(new TextLabel(QStringLiteral("—"), card));
        }
        line->addStretch();
        rows->addLayout(line);
    }
    section->addWidget(card);
    column()->addWidget(m_previewSection);

    // The "or" divider.
    auto *divider = new QWidget(host);
    auto *dividerLine = new QHBoxLayout(divider);
    dividerLine->setContentsMargins(0, 0, 0, 0);
    const auto rule = [divider] {
        auto *line = new QFrame(divider);
        line->setFrameShape(QFrame::HLine);
        line->setForegroundRole(QPalette::Mid);
        return line;
    };
    dividerLine->addWidget(rule(), 1);
    auto *yoki = new TextLabel(QStringLiteral("YOKI"), divider);
    yoki->setFont(AppFonts::poppins(kVideoDarsQoshishSmallSize, 600));
    setTextTone(yoki, TextTone::Hint);
    dividerLine->addWidget(yoki);
    dividerLine->addWidget(rule(), 1);
    column()->addWidget(divider);

    m_fileCard = new Panel(host, AppAccent::green);
    m_fileCard->setObjectName(QStringLiteral("uploadedCard"));
    auto *fileLine = new QHBoxLayout(m_fileCard);
    fileLine->setContentsMargins(14, 12, 10, 12);
    auto *check = new IconView(AppIcon::CheckCircle, 24, TextTone::Primary, m_fileCard);
    check->setColor(AppAccent::green);
    fileLine->addWidget(check);
    auto *fileTexts = new QVBoxLayout;
    auto *fileTitle = new TextLabel(QStringLiteral("Video fayl yuklandi"), m_fileCard);
    fileTitle->setTextFormat(Qt::PlainText);
    fileTitle->setFont(AppFonts::poppins(14, 600));
    fileTexts->addWidget(fileTitle);
    auto *available = smallText(QString(), TextTone::Secondary, m_fileCard);
    available->setObjectName(QStringLiteral("videoAvailable"));
    fileTexts->addWidget(available);
    fileLine->addLayout(fileTexts, 1);
    auto *dropFile = new CoverIconAction(QStringLiteral("Video faylni olib tashlash"), m_fileCard);
    dropFile->setObjectName(QStringLiteral("removeUploaded"));
    connect(dropFile, &QAbstractButton::clicked, this, [this] {
        // After the click has been handled: the card hides under the button.
        QTimer::singleShot(0, this, [this] { removeUploadedVideo(); });
    });
    fileLine->addWidget(dropFile);
    column()->addWidget(m_fileCard);

    m_coverSection = new CoverImageSection(host);
    connect(m_coverSection, &CoverImageSection::frameRequested, this, [this] { pickCoverFromVideoFrame(); });
    connect(m_coverSection, &CoverImageSection::galleryRequested, this, [this] { pickCoverFromGallery(); });
    connect(m_coverSection, &CoverImageSection::removeRequested, this, [this] { removeCover(); });
    // Set once here; refresh() shows or hides the cover section as a whole and leaves this choice
    // alone.
    m_coverSection->frameButton()->setVisible(m_flavour.coverFromFrame);
    column()->addWidget(m_coverSection);
}

void VideoDarsQoshishScreen::buildChapters()
{
    QWidget *host = columnWidget();
    auto *head = new QHBoxLayout;
    head->addWidget(videoDarsQoshishSectionLabel(QStringLiteral("Video bo'limlari"), host), 1);
    auto *add = new AddChip(QStringLiteral("+ Bo'lim qo'shish"), host);
    add->setObjectName(QStringLiteral("addChapter"));
    connect(add, &QAbstractButton::clicked, this, [this] { addTimestamp(); });
    head->addWidget(add);
    column()->addLayout(head);

    m_chapterCard = new Panel(host);
    m_chapterCard->setObjectName(QStringLiteral("chapterCard"));
    m_chapterLayout = new QVBoxLayout(m_chapterCard);
    m_chapterLayout->setContentsMargins(12, 12, 12, 12);
    m_chapterLayout->setSpacing(kVideoDarsQoshishRowGap);
    column()->addWidget(m_chapterCard);

    // Stands in the same place as the chapter card; refresh() shows one of the two, depending on
    // whether m_chapters is empty.
    m_chapterEmpty = new Panel(host);
    m_chapterEmpty->setObjectName(QStringLiteral("chapterEmpty"));
    auto *empty = new QVBoxLayout(m_chapterEmpty);
    empty->setContentsMargins(16, 18, 16, 18);
    empty->setSpacing(4);
    empty->addWidget(new IconView(AppIcon::Timer, 26, TextTone::Hint, m_chapterEmpty), 0, Qt::AlignHCenter);
    auto *none = new TextLabel(QStringLiteral("Hali bo'lim qo'shilmagan"), m_chapterEmpty);
    none->setTextFormat(Qt::PlainText);
    none->setAlignment(Qt::AlignCenter);
    none->setFont(AppFonts::poppins(kVideoDarsQoshishLabelSize, 600));
    empty->addWidget(none);
    auto *example =
        smallText(QStringLiteral("Masalan: 00:00 Kirish, 03:25 1-masala"), TextTone::Hint, m_chapterEmpty);
    example->setAlignment(Qt::AlignCenter);
    empty->addWidget(example);
    column()->addWidget(m_chapterEmpty);
}

void VideoDarsQoshishScreen::buildRules()
{
    auto *panel = new Panel(columnWidget(), AppAccent::amber);
    panel->setObjectName(QStringLiteral("rulesPanel"));
    m_rulesPanel = panel;
    auto *rules = new QVBoxLayout(panel);
    rules->setContentsMargins(14, 14, 14, 10);
    rules->setSpacing(4);
    auto *head = new QHBoxLayout;
    auto *warning = new IconView(AppIcon::WarningAmber, 22, TextTone::Primary, panel);
    warning->setColor(AppAccent::amber);
    head->addWidget(warning);
    auto *titles = new QVBoxLayout;
    auto *title = new TextLabel(panel);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("rulesTitle"));
    title->setFont(AppFonts::poppins(14, 700));
    titles->addWidget(title);
    auto *line = smallText(QString(), TextTone::Secondary, panel);
    line->setObjectName(QStringLiteral("rulesLine"));
    titles->addWidget(line);
    head->addLayout(titles, 1);
    rules->addLayout(head);
    for (int i = 0; i < kRuleCount; ++i) {
        const QString subtitle =
            i == 0 ? QStringLiteral("Telefon raqami, Telegram, Instagram, YouTube kanal reklamalari, boshqa "
                                    "platformalarga yo'naltirishlar mavjud emas.")
                   : QString();
        auto *item = new CheckItem(QString::fromUtf8(kRuleTitles[i]), subtitle, panel);
        item->setObjectName(QStringLiteral("rule%1").arg(i));
        // The flags in m_rules are what canSave() reads, so each toggle stores its flag first and
        // refreshes after that; the other way round the save button would lag one tick behind.
        connect(item, &QAbstractButton::toggled, this, [this, i](bool on) {
            m_rules[i] = on;
            refresh();
        });
        m_ruleItems[i] = item;
        rules->addWidget(item);
    }
    column()->addWidget(panel);
}

void VideoDarsQoshishScreen::buildSave()
{
    QWidget *host = columnWidget();
    // Makes the icon and label for both forms of the button. The two labels share the object name
    // on purpose, since retranslate() sets the text of each label found under it.
    const auto face = [](QWidget *parent, TextTone tone) {
        auto *content = new QWidget(parent);
        auto *line = new QHBoxLayout(content);
        line->setAlignment(Qt::AlignCenter);
        line->addWidget(new IconView(AppIcon::Save, 20, tone, content));
        auto *label = new TextLabel(content);
        label->setObjectName(QStringLiteral("saveLabel"));
        label->setFont(AppFonts::poppins(15, 700));
        setTextTone(label, tone);
        line->addWidget(label);
        return content;
    };
    auto *shimmer = new ShimmerButton(face(nullptr, TextTone::White), host);
    shimmer->setObjectName(QStringLiteral("saveButton"));
    shimmer->setFixedHeight(kVideoDarsQoshishSaveHeight);
    shimmer->setBorderRadius(kVideoDarsQoshishRadius);
    shimmer->onTap = [this] { save(); };
    m_saveShimmer = shimmer;
    column()->addWidget(shimmer);
    auto *idle = new Panel(host, AppAccent::idleGrey, AppAccent::idleGrey);
    idle->setObjectName(QStringLiteral("saveIdle"));
    idle->setFixedHeight(kVideoDarsQoshishSaveHeight);
    auto *idleLine = new QVBoxLayout(idle);
    idleLine->setContentsMargins(0, 0, 0, 0);
    idleLine->addWidget(face(idle, TextTone::White));
    m_saveIdle = idle;
    column()->addWidget(idle);
    m_hint = new TextLabel(host);
    m_hint->setObjectName(QStringLiteral("saveHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setFont(AppFonts::poppins(kVideoDarsQoshishSmallSize));
    setTextTone(m_hint, TextTone::Secondary);
    column()->addWidget(m_hint);
}

// Fills in the texts that exist in Uzbek and English; the others are fixed where their widgets are
// built. The lookups are used without a null test, so the object names must match those given in
// the build methods, and those methods must have run.
void VideoDarsQoshishScreen::retranslate()
{
    const bool uz = AppLocalizations::of(this).isUzbek();
    const auto two = [uz](const char *uzText, const char *enText) {
        return uz ? QString::fromUtf8(uzText) : QString::fromUtf8(enText);
    };
    appBar()->setTitle(isEditing() ? m_flavour.editTitle : m_flavour.newTitle);
    m_savedBadge->setText(QStringLiteral("✓ ") + two("Saqlangan", "Saved"));
    m_done->setText(two("Tayyor", "Done"));
    m_checkingLine->findChild<QLabel *>()->setText(
        two("Video davomiyligi tekshirilmoqda...", "Checking video duration..."));
    m_fileCard->findChild<QLabel *>(QStringLiteral("videoAvailable"))
        ->setText(two("Video mavjud", "Video available"));
    findChild<QLabel *>(QStringLiteral("rulesTitle"))->setText(two("Kontent qoidalari", "Content rules"));
    findChild<QLabel *>(QStringLiteral("rulesLine"))
        ->setText(two("Barcha shartlarni tasdiqlang", "Confirm all terms"));
    for (QLabel *label : findChildren<QLabel *>(QStringLiteral("saveLabel")))
        label->setText(two("Saqlash", "Save"));
    m_saveShimmer->setAccessibleName(two("Saqlash", "Save"));
}

bool VideoDarsQoshishScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the field counts as having finished the link, so the check need not wait for the
    // timer. The event goes on to the base class, and the field still handles its loss of focus.
    if (watched == m_link && event->type() == QEvent::FocusOut)
        checkDuration();
    return Page::eventFilter(watched, event);
}

// Runs for the user's own edits. The known length belongs to the previous text and is dropped at
// once, which also hides the preview section until the new link has been checked.
void VideoDarsQoshishScreen::onUrlChanged(const QString &text)
{
    m_duration.reset();
    m_debounce->stop();
    // A typed link replaces the uploaded file, so a record never has two sources. A blank text
    // leaves the file in place.
    if (!text.trimmed().isEmpty() && m_uploadedLink) {
        m_uploadedLink.reset();
        m_uploaded = false;
    }
    // A complete link is checked at once; anything else waits until typing has paused for the
    // debounce interval. The timer was stopped above, so an earlier edit cannot fire a check in
    // between.
    if (containsFullYoutubeLink(text))
        checkDuration();
    else
        m_debounce->start();
    refresh();
}

// Asks the service for the length of the link now in the field and stores it. It may run several
// times at once, from typing, the timer, the button or a loss of focus, and each run is judged by
// the link it started with.
Task<> VideoDarsQoshishScreen::checkDuration()
{
    const QString link = m_link->text().trimmed();
    // Without this check the length stays unknown while editing, but save() validates a typed link
    // in any case.
    if ((m_flavour.checkPaidOnly && !m_isPaid) || link.isEmpty())
        co_return;
    QPointer<VideoDarsQoshishScreen> self(this);
    // A counter and not a flag, because checks overlap: when a first one ends while a second is
    // running, it drops from 2 to 1 and the page still knows that one is under way.
    ++m_checksRunning;
    refresh();
    std::optional<qint64> duration;
    try {
        duration = youtubeDuration(co_await m_api.validateYoutubeUrl(link));
    } catch (...) {
    }
    // The page can be closed while the service answers; after the await no member may be touched
    // before this test. A failed request ends up here as well, with an empty duration.
    if (!self)
        co_return;
    --m_checksRunning;
    // An older check that ends after the link changed says nothing about the link shown now.
    if (m_link->text().trimmed() == link) {
        m_duration = duration;
        // Default segments are written just into fields that are still empty, so a result arriving
        // late does not overwrite what the user entered.
        if (m_isPaid && m_duration && *m_duration > videotime::kPreviewFromSeconds &&
            videotime::previewFieldsEmpty(previewTexts()))
            fillDefaultPreview(*m_duration);
    }
    refresh();
}

// Puts the suggested segments into the visible fields, so the user can see and change them before
// saving.
void VideoDarsQoshishScreen::fillDefaultPreview(qint64 duration)
{
    const videotime::PreviewTexts texts = videotime::defaultPreview(duration);
    for (int i = 0; i < 8; ++i)
        m_previewEdits[i]->setText(texts[i]);
}

videotime::PreviewTexts VideoDarsQoshishScreen::previewTexts() const
{
    videotime::PreviewTexts texts;
    for (int i = 0; i < 8; ++i)
        texts[i] = m_previewEdits[i]->text();
    return texts;
}

// Appends an empty chapter row. It serves the add button as well as the constructor, which fills
// the new row from the record.
void VideoDarsQoshishScreen::addTimestamp()
{
    auto *row = new ChapterRow;
    row->line = new QWidget(m_chapterCard);
    auto *line = new QHBoxLayout(row->line);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    row->time = timeEdit(row->line);
    row->time->setObjectName(QStringLiteral("chapterTime"));
    row->time->setAccessibleName(QStringLiteral("Bo'lim vaqti"));
    line->addWidget(row->time);
    row->title = filledEdit(QStringLiteral("Bo'lim nomi..."), row->line);
    row->title->setObjectName(QStringLiteral("chapterTitle"));
    line->addWidget(row->title, 1);
    auto *remove = new CoverIconAction(QStringLiteral("Bo'limni olib tashlash"), row->line);
    remove->setObjectName(QStringLiteral("chapterRemove"));
    row->remove = remove;
    // The row goes once its button's click has been handled, never from inside it.
    connect(remove, &QAbstractButton::clicked, this, [this, remove] {
        // The button identifies the row, not an index, since indexes shift when an earlier row
        // goes. If two clicks are queued, the second finds the button dead or no longer in any
        // row, and nothing more is removed.
        QPointer<QAbstractButton> button(remove);
        QTimer::singleShot(0, this, [this, button] {
            if (ChapterRow *row = button ? rowOf(button) : nullptr)
                removeTimestamp(int(m_chapters.indexOf(row)));
        });
    });
    line->addWidget(remove);
    m_chapters << row;
    m_chapterLayout->addWidget(row->line);
    refresh();
}

// Compares addresses and never looks inside the object, so a button whose row has already been
// taken out simply gives null.
VideoDarsQoshishScreen::ChapterRow *VideoDarsQoshishScreen::rowOf(QObject *remove) const
{
    for (ChapterRow *row : m_chapters)
        if (row->remove == remove)
            return row;
    return nullptr;
}

void VideoDarsQoshishScreen::removeTimestamp(int index)
{
    if (index < 0 || index >= m_chapters.size())
        return;
    // Taken out of the list first, so that a removal still queued for this row no longer finds it
    // and refresh() sees the new count.
    ChapterRow *row = m_chapters.takeAt(index);
    m_chapterLayout->removeWidget(row->line);
    // deleteLater() waits for the event loop, so the line is hidden now to vanish at once. The
    // struct is no QObject and can be deleted directly; its widgets go with the line.
    row->line->hide();
    row->line->deleteLater();
    delete row;
    refresh();
}

QLineEdit *VideoDarsQoshishScreen::chapterTime(int row) const
{
    // value() gives null for an index out of range, negative ones included, so asking for a row
    // that does not exist returns null. The two accessors below work the same way.
    return m_chapters.value(row) ? m_chapters[row]->time : nullptr;
}

QLineEdit *VideoDarsQoshishScreen::chapterTitle(int row) const
{
    return m_chapters.value(row) ? m_chapters[row]->title : nullptr;
}

QAbstractButton *VideoDarsQoshishScreen::chapterRemove(int row) const
{
    return m_chapters.value(row) ? m_chapters[row]->remove : nullptr;
}

// Forgets everything tied to the file: its link, length, key and cover. refresh() then hides the
// file card and cover section and unlocks the link field, and saving needs a typed link.
void VideoDarsQoshishScreen::removeUploadedVideo()
{
    m_uploadedLink.reset();
    m_uploaded = false;
    m_duration.reset();
    m_videoKey.reset();
    m_cover.clear();
    m_coverSection->setCover(m_cover);
    refresh();
}

// While an uploaded file is held, an empty cover makes canSave() false, so saving is blocked until
// another picture has been chosen.
void VideoDarsQoshishScreen::removeCover()
{
    m_cover.clear();
    m_coverSection->setCover(m_cover);
    refresh();
}

// Lets the user name a moment of the uploaded video, has the service make a picture of it and
// downloads that. The cover changes when the download has proved to be a picture; on failure the
// old one stays and a message appears.
Task<> VideoDarsQoshishScreen::pickCoverFromVideoFrame()
{
    if (!m_videoKey)
        co_return;
    // The dialog needs an upper limit for the time, so a video of unknown length, or of less than
    // a second, cannot be asked about.
    if (!m_duration || *m_duration < 1) {
        showMsg(QStringLiteral("Avval videoni to'liq yuklang"));
        co_return;
    }
    QPointer<VideoDarsQoshishScreen> self(this);
    // Copied before the first await, because the member can be reset while the dialog is open.
    const QString key = *m_videoKey;
    const std::optional<qint64> seconds = co_await askCoverTime(this, *m_duration);
    if (!seconds || !self)
        co_return;
    m_coverLoading = true;
    m_coverSection->setLoading(true);
    std::optional<QByteArray> picture;
    try {
        // The time is limited to 0..kMaxVideoSeconds while it is still 64 bits wide and narrowed
        // to int after that, so the cast cannot wrap a larger number.
        const QString location = co_await m_api.getCoverAtTime(
            key, static_cast<int>(std::clamp<qint64>(*seconds, 0, kMaxVideoSeconds)));
        picture = co_await webimage::fetch(location, CoverImageSection::kMaxBytes);
    } catch (...) {
    }
    if (!self)
        co_return;
    // Decoding serves as a test here; what is stored is the downloaded bytes as base64, not a
    // newly encoded picture. An exception above leaves `picture` empty and leads to the message.
    if (picture && !webimage::decodeLimited(*picture, CoverImageSection::kMaxBytes).isNull()) {
        m_cover = QString::fromLatin1(picture->toBase64());
        m_coverSection->setCover(m_cover);
    } else {
        showMsg(QStringLiteral("Muqova olinmadi. Qaytadan urinib ko'ring"));
    }
    // Reached after success and failure alike, so the loading state cannot stay on while the page
    // exists. The earlier exits happen before it is switched on.
    m_coverLoading = false;
    m_coverSection->setLoading(false);
    refresh();
}

// Lets the user pick a picture file, has it scaled and encoded off the thread, and stores it as
// the cover. A cancelled choice changes nothing and shows no message.
Task<> VideoDarsQoshishScreen::pickCoverFromGallery()
{
    // Ignores a second request while the first is choosing or encoding; otherwise two pickers
    // could be open and the slower one would decide the cover.
    if (m_galleryBusy)
        co_return;
    m_galleryBusy = true;
    QPointer<VideoDarsQoshishScreen> self(this);
    QString failure;
    try {
        const std::optional<QString> path = co_await imagePicker()(this);
        if (path && self) {
            Task<QByteArray> encoding = reencodeGalleryPicture(*path);
            const QByteArray bytes = co_await std::move(encoding);
            if (!self)
                co_return;
            m_cover = QString::fromLatin1(bytes.toBase64());
            m_coverSection->setCover(m_cover);
            refresh();
        }
    } catch (const std::exception &error) {
        // The text is only kept here, because the page may be gone by now; it is shown below, once
        // that has been ruled out.
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("noma'lum xato");
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        showMsg(QStringLiteral("Rasm tanlashda xatolik: ") + failure);
    m_galleryBusy = false;
}

bool VideoDarsQoshishScreen::canSave() const
{
    if (m_link->text().trimmed().isEmpty() && !m_uploadedLink)
        return false;
    if (holdsUploadedFile() && m_cover.isEmpty())
        return false;
    if (isEditing() && !m_flavour.rulesWhenEditing)
        return true;
    return std::all_of(m_rules.begin(), m_rules.end(), [](bool tick) { return tick; });
}

// Names the first thing that is missing, testing in the same order as canSave(). A new condition
// there needs its own text here, or the last line would blame the rules for it.
QString VideoDarsQoshishScreen::saveHint() const
{
    if (canSave())
        return {};
    if (m_link->text().trimmed().isEmpty() && !holdsUploadedFile())
        return QStringLiteral("YouTube havolasini kiriting");
    if (holdsUploadedFile() && m_cover.isEmpty())
        return QStringLiteral("Muqova rasmini tanlang");
    return QStringLiteral("Barcha shartlarni tasdiqlang");
}

// Nothing is written until each check has passed: an early return leaves the page open with the
// input as it was, apart from default segments that may have been filled in.
Task<> VideoDarsQoshishScreen::save()
{
    if (!canSave())
        co_return;
    // Asked before the link is validated, so a refusal costs no request to the service.
    if (const std::optional<QString> refusal = refuseSave()) {
        showSnackBar(this, *refusal, SnackKind::Error);
        co_return;
    }
    QPointer<VideoDarsQoshishScreen> self(this);
    // Decided once, before the await, so that link, cover and file mark of the record agree on one
    // kind of source.
    const bool fromFile = holdsUploadedFile();
    QString link;
    std::optional<qint64> duration;
    if (fromFile) {
        link = *m_uploadedLink;
        duration = m_duration;
    } else {
        link = m_link->text().trimmed();
        // The length stored with the record is the one found now, not the one checkDuration()
        // kept, which may be missing or was never asked for.
        const std::optional<int> checked = co_await validateYoutubeBeforeSave(m_api, this, link);
        if (!checked || !self)
            co_return;
        duration = *checked;
    }
    std::optional<PreviewSegments> preview;
    // The same condition shows the preview section in refresh(). For an unpaid or shorter video
    // the record gets no segments, even if hidden fields still hold text.
    if (m_isPaid && duration && *duration > videotime::kPreviewFromSeconds) {
        if (videotime::previewFieldsEmpty(previewTexts()))
            fillDefaultPreview(*duration);
        // Gives either the segments or a message for the user. Fields left empty were filled just
        // above, so a message concerns times that were entered or suggested, and saving stops
        // there.
        auto built = videotime::buildPreview(previewTexts());
        if (const QString *message = std::get_if<QString>(&built)) {
            showMsg(*message);
            co_return;
        }
        preview = std::get<PreviewSegments>(built);
    }
    VideoLesson video;
    // Keeping the id marks the result as the same record; a new one is made when nothing is being
    // edited.
    video.id = m_existing ? m_existing->id : VideoLesson::newId();
    video.youtubeUrl = link;
    video.description = m_description->text().trimmed();
    // The editor does not show these; an edited record keeps what it held.
    if (m_existing) {
        video.videoDescription = m_existing->videoDescription;
        video.hashtags = m_existing->hashtags;
    }
    for (const ChapterRow *row : std::as_const(m_chapters))
        video.chapters << VideoChapter{row->time->text(), row->title->text()};
    video.durationSeconds = duration;
    video.previewSegments = preview;
    video.isUploadedFile = fromFile;
    // A cover belongs to an uploaded file; a lesson with a link is saved without one, even if
    // m_cover still holds a picture.
    video.coverImage = fromFile ? m_cover : QString();
    // Comes after the common fields are set and before the record leaves the page, so what it
    // changes is part of both the signal and the navigator's result.
    completeRecord(video);
    // The record goes out twice: by signal to those connected, then as the screen's result, which
    // pushEditor() unpacks by its type.
    emit saved(video);
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this, QVariant::fromValue(video));
}

void VideoDarsQoshishScreen::showMsg(const QString &text)
{
    showSnackBar(this, text, SnackKind::Error, kMsgMs);
}

bool VideoDarsQoshishScreen::previewSectionShown() const
{
    // isHidden() tells whether the section itself was hidden, while isVisible() would also be
    // false whenever the page is not on screen.
    return !m_previewSection->isHidden();
}

bool VideoDarsQoshishScreen::linkGroupLocked() const
{
    return !m_linkGroup->isEnabled();
}

QWidget *VideoDarsQoshishScreen::saveButtonWidget() const
{
    return m_saveShimmer;
}

// Derives what is shown from the members, so each change of state ends with a call to it and it
// can be repeated freely. It must not set the link text or the rule ticks: their signals call it
// again.
void VideoDarsQoshishScreen::refresh()
{
    const QString link = m_link->text().trimmed();
    const bool file = holdsUploadedFile();
    const bool locked = file && m_flavour.lockLinkForFile;
    // True just when the state has to change: enabled but to be locked, or disabled but to be
    // freed. Repeated calls therefore do not start the fade again.
    if (m_linkGroup->isEnabled() == locked) {
        m_linkGroup->setEnabled(!locked);
        // The member has the general widget type because Veil is known in this file alone;
        // buildLinkGroup() puts nothing else into it, which the cast relies on.
        auto *veil = static_cast<Veil *>(m_linkVeil);
        veil->raise();
        // Starts from the current share, not from an end point, so a change of mind during the
        // fade turns it round without a jump. The target is 0.6 when locked and 0 when free.
        animate(veil, veil->share(), locked ? 1 - kLockedOpacity : 0.0, kFadeMs, Curves::easeOut(),
                [veil](const QVariant &value) { veil->setShare(value.toDouble()); });
    }
    m_uploadedNote->setVisible(locked);
    m_linkBox->setVisible(!link.isEmpty());
    // At least 80 px are assumed, so a label that is still very narrow gets the start of the link
    // and not just an ellipsis.
    m_linkBoxText->setText(
        m_linkBoxText->fontMetrics().elidedText(link, Qt::ElideRight, std::max(80, m_linkBoxText->width())));
    const bool checksLink = m_isPaid || !m_flavour.checkPaidOnly;
    m_done->setVisible(checksLink && !link.isEmpty());
    m_checkingLine->setVisible(checksLink && isChecking());
    // The video must be strictly longer than the limit; one of exactly kPreviewFromSeconds gets no
    // preview section.
    const bool preview = m_isPaid && m_duration && *m_duration > videotime::kPreviewFromSeconds;
    m_previewSection->setVisible(preview);
    if (preview)
        m_previewParagraph->setText(
            QStringLiteral("Video davomiyligi: ") + videotime::formatMmSs(*m_duration) +
            QStringLiteral(
                ". Sotib olishdan oldin ko'rsatiladigan qisqa namuna — jami %1-%2 soniya. Belgilamasangiz "
                "avtomatik 10+10+10+10 soniya (video 4 qismga bo'lib) ishlatiladi.")
                .arg(videotime::kMinPreviewTotal)
                .arg(videotime::kMaxPreviewTotal));
    m_fileCard->setVisible(file);
    m_coverSection->setVisible(file);
    m_chapterCard->setVisible(!m_chapters.isEmpty());
    m_chapterEmpty->setVisible(m_chapters.isEmpty());
    const bool ready = canSave();
    m_saveShimmer->setVisible(ready);
    m_saveIdle->setVisible(!ready);
    m_hint->setVisible(!ready);
    m_hint->setText(saveHint());
}
