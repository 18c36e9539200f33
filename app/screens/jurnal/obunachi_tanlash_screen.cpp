/*
 * Lets the teacher tick subscribers who are not yet in a group and hands the ticked ones to the
 * groups store. Typing in the search field, tapping a tile and a change in the teacher store lead
 * to the same refresh, which drops the old tiles, filters the subscribers again and builds new
 * tiles from the ids in m_selected. That set of ids is the real state, so a choice survives
 * filtering while the tiles come and go. Adding starts the store's save first, then closes the
 * screen, and a coroutine that no longer needs the screen reports the result on the window.
 */
#include "screens/jurnal/obunachi_tanlash_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/jurnal/guruh_look.h"
#include "state/guruh_state.h"
#include "state/teacher_state.h"
#include "theme/app_theme.h"
#include "utils/responsive.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"
#include "widgets/lazy_rows.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kObunachiTanlashTileHeight = 72;
constexpr int kObunachiTanlashTileRadius = 14;
constexpr int kObunachiTanlashAvatar = 44;
constexpr int kObunachiTanlashCheck = 24;
constexpr int kWideGap = 12;
constexpr int kObunachiTanlashNarrowGap = 10;
constexpr int kObunachiTanlashMaxColumns = 3;
constexpr double kObunachiTanlashCellWidth = 320;
constexpr double kObunachiTanlashSelectedTint = 0.08;
constexpr double kAvatarTint = 0.14;
constexpr int kObunachiTanlashEmptyIcon = 56;
constexpr int kObunachiTanlashChipRadius = 12;

// One subscriber: the initial, the full name over the code, and a check box.
class PickerSubscriberTile : public QAbstractButton {
public:
    // The selected flag is fixed for the tile's life. A tap changes the screen's set of ids, and
    // the refresh that follows replaces this tile with a new one.
    PickerSubscriberTile(const Subscriber &student, bool selected, QWidget *parent)
        : QAbstractButton(parent), m_initial(nameInitial(student.firstName, QStringLiteral("?"))),
          m_code(QStringLiteral("#") + student.userCode), m_selected(selected)
    {
        setObjectName(QStringLiteral("subscriber_") + student.id);
        setText(student.fullName());
        setAccessibleName(student.fullName());
        // Painting reads m_selected, so the checked state set here serves the button's own
        // interface, such as what assistive tools are told.
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kObunachiTanlashTileHeight);
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        // The inset of one pixel keeps the 1.5 wide pen of a selected tile inside the widget,
        // where it would otherwise be clipped.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(m_selected ? QPen(AppAccent::violet, 1.5) : QPen(colors.divider, 1));
        painter.setBrush(m_selected ? AppAccent::withOpacity(AppAccent::violet, kObunachiTanlashSelectedTint)
                                    : colors.card);
        painter.drawRoundedRect(box, kObunachiTanlashTileRadius, kObunachiTanlashTileRadius);
        const QRectF avatar(14, (height() - kObunachiTanlashAvatar) / 2.0, kObunachiTanlashAvatar,
                            kObunachiTanlashAvatar);
        painter.setPen(Qt::NoPen);
        if (m_selected)
            painter.setBrush(AppAccent::brandGradient(avatar));
        else
            painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kAvatarTint));
        painter.drawEllipse(avatar);
        painter.setPen(m_selected ? AppAccent::white : AppAccent::violet);
        painter.setFont(AppFonts::poppins(17, 700));
        painter.drawText(avatar, Qt::AlignCenter, m_initial);
        // The text box starts 12 after the avatar and stops 12 before the check box. In a tile 320
        // wide the avatar ends at 58, the texts run from 70 to 270 and the check box begins at
        // 282. Its height, 72 - 28 = 44, matches the avatar, so name and code line up with the
        // circle's top and bottom.
        const QRectF texts(avatar.right() + 12, 14,
                           width() - avatar.right() - 24 - kObunachiTanlashCheck - 14, height() - 28);
        painter.setPen(colors.textPrimary);
        painter.setFont(AppFonts::poppins(14, 600));
        // The name is elided with the metrics of the font just set on the painter, so the font has
        // to be chosen before this call.
        painter.drawText(texts, Qt::AlignTop | Qt::AlignLeft,
                         QFontMetrics(painter.font()).elidedText(text(), Qt::ElideRight, int(texts.width())));
        painter.setPen(colors.textSecondary);
        painter.setFont(AppFonts::poppins(12));
        painter.drawText(texts, Qt::AlignBottom | Qt::AlignLeft, m_code);
        paintIcon(painter, m_selected ? AppIcon::CheckBox : AppIcon::CheckBoxBlank,
                  QRectF(width() - 14 - kObunachiTanlashCheck, (height() - kObunachiTanlashCheck) / 2.0,
                         kObunachiTanlashCheck, kObunachiTanlashCheck),
                  m_selected ? AppAccent::violet : colors.textHint, true);
    }

private:
    QString m_initial;
    QString m_code;
    bool m_selected;
};

// Tiles in columns: up to three on a wide window, one on a narrow one.
class TileGrid : public QWidget {
public:
    explicit TileGrid(QWidget *parent) : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Placing at once is needed because a resize event comes only when the size changes, and new
    // tiles may arrive in a grid that keeps its size. updateGeometry then tells the parent layout
    // that the height for this width may differ.
    void setTiles(const QList<QAbstractButton *> &tiles)
    {
        m_tiles = tiles;
        place(width());
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layoutFor(width, false); }
    QSize sizeHint() const override
    {
        return QSize(kObunachiTanlashCellWidth, layoutFor(int(kObunachiTanlashCellWidth), false));
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(width()); }

private:
    void place(int width) { layoutFor(width, true); }
    // Measuring and placing share this one pass, so the height promised to the layout cannot drift
    // from where the tiles end up; apply decides whether tiles are moved. With 3 columns, a gap of
    // 12 and a width of 1060, a tile is (1060 - 24) / 3 = 345 wide. Tile 4 then falls in column 1
    // of row 1, at x = 357 and y = 84, and five tiles need a height of 84 + 72 = 156.
    int layoutFor(int width, bool apply) const
    {
        const bool wide = isDesktopWidth(this);
        const int columns =
            wide ? responsiveColumnCount(kObunachiTanlashMaxColumns, width, kObunachiTanlashCellWidth) : 1;
        const int gap = wide ? kWideGap : kObunachiTanlashNarrowGap;
        const int tileWidth = (width - gap * (columns - 1)) / columns;
        int y = 0;
        for (int i = 0; i < m_tiles.size(); ++i) {
            const int column = i % columns;
            y = (i / columns) * (kObunachiTanlashTileHeight + gap);
            if (apply)
                m_tiles[i]->setGeometry(column * (tileWidth + gap), y, tileWidth, kObunachiTanlashTileHeight);
        }
        // y is the top of the last tile's row, so one tile height completes the total. Without
        // tiles the grid asks for no height.
        return m_tiles.isEmpty() ? 0 : y + kObunachiTanlashTileHeight;
    }

    QList<QAbstractButton *> m_tiles;
};

QString lowerCode(const Subscriber &s)
{
    return s.userCode.toLower();
}

} // namespace

// existingStudents is kept as it was passed in and decides who is left out for as long as the
// screen is open.
ObunachiTanlashScreen::ObunachiTanlashScreen(QString guruhId, QList<Subscriber> existingStudents,
                                             QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .appBar = true, .backArrow = true}, parent),
      m_guruhId(std::move(guruhId)), m_existing(std::move(existingStudents))
{
    setObjectName(QStringLiteral("ObunachiTanlashScreen"));
    column()->setSpacing(12);
    m_chip = new TextLabel(this);
    m_chip->setTextFormat(Qt::PlainText);
    m_chip->setObjectName(QStringLiteral("selectedChip"));
    m_chip->setFont(AppFonts::poppins(12, 700));
    m_chip->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; padding: 4px 10px; }")
            .arg(AppAccent::css(AppAccent::white), AppAccent::css(AppAccent::violet))
            .arg(kObunachiTanlashChipRadius));
    m_chip->hide();
    appBar()->addAction(m_chip);

    m_search = new AppTextField(AppIcon::Search, this);
    m_search->setObjectName(QStringLiteral("subscriberSearch"));
    column()->addWidget(m_search);
    connect(m_search->edit(), &QLineEdit::textChanged, this, &ObunachiTanlashScreen::setQuery);

    m_grid = new TileGrid(this);
    m_rows = new LazyRows(m_grid);
    m_grid->setObjectName(QStringLiteral("subscriberGrid"));
    column()->addWidget(m_grid);
    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("subscribersEmpty"));
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 64, 0, 0);
    empty->setSpacing(10);
    empty->addWidget(new IconView(AppIcon::SearchOff, kObunachiTanlashEmptyIcon, TextTone::Hint, m_empty), 0,
                     Qt::AlignHCenter);
    auto *none = new TextLabel(QStringLiteral("Obunachi topilmadi"), m_empty);
    none->setObjectName(QStringLiteral("subscribersEmptyText"));
    AppTextStyles::apply(none, TextStyleName::Body1);
    setTextTone(none, TextTone::Secondary);
    empty->addWidget(none, 0, Qt::AlignHCenter);
    column()->addWidget(m_empty);
    // The stretch takes the spare height, so a short grid or the empty message stays at the top.
    column()->addStretch();

    m_add = new GradientButton(this);
    m_add->setObjectName(QStringLiteral("subscribersAdd"));
    m_add->setIdleFill(AppAccent::idleGrey);
    setFooter(m_add, QMargins(20, 8, 20, 16));
    connect(m_add, &QAbstractButton::clicked, this, &ObunachiTanlashScreen::addSelected);

    // The stores are bound before the first refresh, which reads the teacher store through
    // bound(). Both closing calls also need the widgets built above. The groups store gets no
    // callback here, since the list shown does not depend on it.
    bindStore<GuruhState>();
    bindStore<TeacherState>(&ObunachiTanlashScreen::refresh);
    retranslate();
    refresh();
}

// Works on its arguments alone and keeps the order of subscribers. A query of "ali" finds
// "Alisher" by name, and "b1" finds the code "AB12". An empty query keeps everyone who is not in
// the group.
QList<Subscriber> ObunachiTanlashScreen::offered(const QList<Subscriber> &subscribers,
                                                 const QList<Subscriber> &existing, const QString &query)
{
    // Collecting the ids first makes the membership test a hash lookup, instead of a walk through
    // the group for each subscriber.
    QSet<QString> inGroup;
    for (const Subscriber &s : existing)
        inGroup.insert(s.id);
    const QString needle = query.toLower();
    QList<Subscriber> result;
    for (const Subscriber &s : subscribers) {
        if (inGroup.contains(s.id))
            continue;
        if (!needle.isEmpty() && !s.fullName().toLower().contains(needle) && !lowerCode(s).contains(needle))
            continue;
        result.append(s);
    }
    return result;
}

void ObunachiTanlashScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("O'quvchi tanlash"), QStringLiteral("Select student")));
    const QString hint = tr2(this, QStringLiteral("Ism yoki ID orqali qidirish..."),
                             QStringLiteral("Search by name or ID..."));
    m_search->setHint(hint);
    m_search->edit()->setAccessibleName(hint);
}

void ObunachiTanlashScreen::setQuery(const QString &query)
{
    m_query = query;
    refresh();
}

void ObunachiTanlashScreen::toggle(const QString &id)
{
    // QSet::remove returns false when the id was not there, so one lookup tells the two directions
    // of the toggle apart.
    if (!m_selected.remove(id))
        m_selected.insert(id);
    refresh();
}

void ObunachiTanlashScreen::refresh()
{
    // A tile's own click can lead here through toggle, so deleting it at once would destroy the
    // sender in the middle of its signal. deleteLater waits for the event loop, and hiding keeps
    // the old tiles from showing beside the new ones until then.
    for (QAbstractButton *tile : std::as_const(m_tiles)) {
        tile->hide();
        tile->deleteLater();
    }
    // Has to be empty before the reset below, because the builder appends to this list.
    m_tiles.clear();
    TeacherState *teacher = bound<TeacherState>();
    const QList<Subscriber> shown =
        offered(teacher ? teacher->subscribers() : QList<Subscriber>(), m_existing, m_query);
    // The first callback builds the tile for one index and the second lays out what m_tiles holds
    // so far. The builder carries its own copy of shown, so it can still be called after refresh
    // has returned.
    m_rows->reset(
        int(shown.size()),
        [this, shown](int index) {
            const Subscriber &s = shown.at(index);
            auto *tile = new PickerSubscriberTile(s, m_selected.contains(s.id), m_grid);
            // The id is copied into the handler, so a later tap does not depend on the list this
            // tile was built from.
            connect(tile, &QAbstractButton::clicked, this, [this, id = s.id] { toggle(id); });
            // A child created under a parent that is already visible stays hidden until it is
            // shown explicitly.
            tile->show();
            m_tiles.append(tile);
        },
        [this] { static_cast<TileGrid *>(m_grid)->setTiles(m_tiles); });
    // The message also appears when there is no teacher store, or when the subscribers are all in
    // the group already.
    m_grid->setVisible(!shown.isEmpty());
    m_empty->setVisible(shown.isEmpty());
    showSelection();
}

// Counts the whole selection, including ids whose tiles the current query filters out.
void ObunachiTanlashScreen::showSelection()
{
    const qsizetype count = m_selected.size();
    m_chip->setVisible(count > 0);
    m_chip->setText(QString::number(count) + QStringLiteral(" tanlangan"));
    m_add->setEnabled(count > 0);
    m_add->setText(count > 0 ? QStringLiteral("O'quvchilarni qo'shish (") + QString::number(count) +
                                   QLatin1Char(')')
                             : QStringLiteral("O'quvchi tanlanmadi"));
    m_add->setAccessibleName(m_add->text());
}

void ObunachiTanlashScreen::addSelected()
{
    if (m_selected.isEmpty())
        return;
    // The choice is gathered from the store's full list and not from the tiles, so subscribers
    // ticked under an earlier query are included. It follows the store's order, not the order of
    // the taps.
    QList<Subscriber> chosen;
    if (TeacherState *teacher = bound<TeacherState>())
        for (const Subscriber &s : teacher->subscribers())
            if (m_selected.contains(s.id))
                chosen.append(s);
    GuruhState *store = bound<GuruhState>();
    if (!store)
        return;
    // The save is started while the screen still exists, because popScreen below may end its life.
    // Nothing after that call touches a member.
    Task<GuruhState::Saved> save = store->addStudents(m_guruhId, chosen);
    // The snack belongs to the class screen under this one, so it goes to the window.
    QPointer<QWidget> window(this->window());
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this);
    // The pupils show in the class at once; the snack waits for the backend's word.
    [](QPointer<QWidget> window, Task<GuruhState::Saved> save, qsizetype count) -> Task<> {
        const GuruhState::Saved error = co_await std::move(save);
        // The window may have closed during the wait; the QPointer is null then and there is
        // nowhere to show a snack.
        if (!window)
            co_return;
        // A value in the result is the error text, and an empty result means the save went
        // through.
        if (error)
            showSnackBar(window, QStringLiteral("Xato: ") + *error, AppAccent::red, kErrorSnackMs);
        else
            showSnackBar(window, QString::number(count) + QStringLiteral(" ta o'quvchi qo'shildi"),
                         AppAccent::violet, kSnackMs);
    }(window, std::move(save), chosen.size());
}
