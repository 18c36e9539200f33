/*
 * Names the application's icons as compile-time values and declares the means to draw them. An
 * AppIcon holds just two code points, so it is cheap to copy and to compare. The constants are
 * declared inside the class and defined after it; code passes one of them to paintIcon for direct
 * painting, to iconPixmap for a picture, or to IconView for a widget. In each case the `filled`
 * flag chooses the form, and an outline of zero sends the drawing to the stroked contour instead
 * of a glyph.
 */
#pragma once

#include "theme/app_theme.h"

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

class QPainter;

// An icon of the Material Icons font: the code point of its filled form and that of its outline
// form (the same one for icons that are line drawings already). Where the font has no outline
// form, `stroked` outlines the filled glyph by stroking its contour. A new icon is one line below.
class AppIcon {
public:
    // For a glyph with one form: both code points are equal, so the icon looks the same whether
    // `filled` is set or not. Being explicit, it keeps a bare number from turning into an icon
    // unnoticed.
    constexpr explicit AppIcon(char32_t glyph) : m_filled(glyph), m_outline(glyph) {}
    // The order matters, filled first and outline second; both have the same type, so the compiler
    // does not notice a swap.
    constexpr AppIcon(char32_t filled, char32_t outline) : m_filled(filled), m_outline(outline) {}
    // Zero serves as the mark for "no outline glyph". paintIcon tests for it and strokes the
    // contour of the filled glyph, so zero is not looked up in the font.
    static constexpr AppIcon stroked(char32_t filled) { return AppIcon(filled, 0); }

    constexpr char32_t filled() const { return m_filled; }
    // Zero for an icon outlined by stroking.
    constexpr char32_t outline() const { return m_outline; }
    // Compares both code points, not the names. Two constants with the same pair are equal, while
    // two that share just the filled glyph are not.
    constexpr bool operator==(const AppIcon &) const = default;

    // These are declared without a value because the class is still incomplete here and cannot
    // hold initialised constants of its own type. The values follow after the closing brace. A new
    // icon therefore needs a declaration in this list as well as its definition below; a name
    // missing here cannot be defined there.
    static const AppIcon Home;
    static const AppIcon Book;
    static const AppIcon Coin;
    static const AppIcon Bell;
    static const AppIcon Sparkles;
    static const AppIcon Person;
    static const AppIcon Globe;
    static const AppIcon Phone;
    static const AppIcon Lock;
    static const AppIcon Eye;
    static const AppIcon EyeOff;
    static const AppIcon Error;
    static const AppIcon CheckCircle;
    static const AppIcon Sun;
    static const AppIcon Moon;
    static const AppIcon Logout;
    static const AppIcon Send;
    static const AppIcon ChevronRight;
    static const AppIcon ArrowBack;
    static const AppIcon Add;
    static const AppIcon Refresh;
    static const AppIcon WifiOff;
    static const AppIcon CloudOff;
    static const AppIcon School;
    static const AppIcon SearchOff;
    static const AppIcon Clear;
    static const AppIcon Edit;
    static const AppIcon Palette;
    static const AppIcon Delete;
    static const AppIcon Settings;
    static const AppIcon Assignment;
    static const AppIcon BarChart;
    static const AppIcon People;
    static const AppIcon MoreVert;
    static const AppIcon MoreHoriz;
    static const AppIcon FilterList;
    static const AppIcon Schedule;
    static const AppIcon CheckBox;
    static const AppIcon CheckBoxBlank;
    static const AppIcon RadioUnchecked;
    static const AppIcon Check;
    static const AppIcon ArrowForward;
    static const AppIcon PersonAdd;
    static const AppIcon EventNote;
    static const AppIcon Payment;
    static const AppIcon Payments;
    static const AppIcon SortAlpha;
    static const AppIcon ArrowDownward;
    static const AppIcon ArrowUpward;
    static const AppIcon Search;
    static const AppIcon Star;
    static const AppIcon GiftCard;
    static const AppIcon Telegram;
    static const AppIcon WarningAmber;
    static const AppIcon ForwardChevron;
    static const AppIcon LibraryBooks;
    static const AppIcon Close;
    static const AppIcon Backspace;
    static const AppIcon Article;
    static const AppIcon PlayCircle;
    static const AppIcon Calculate;
    static const AppIcon Checklist;
    static const AppIcon QrScanner;
    static const AppIcon Trophy;
    static const AppIcon TrophyOutline;
    static const AppIcon Campaign;
    static const AppIcon PdfDocument;
    static const AppIcon VideoCamera;
    static const AppIcon Gamepad;
    static const AppIcon Document;
    static const AppIcon DoneAll;
    static const AppIcon Cancel;
    static const AppIcon RemoveCircle;
    static const AppIcon BellOff;
    static const AppIcon DeleteSweep;
    static const AppIcon Info;
    static const AppIcon Share;
    static const AppIcon Publish;
    static const AppIcon Archive;
    static const AppIcon TrendingUp;
    static const AppIcon Folder;
    static const AppIcon FolderOpen;
    static const AppIcon CreateNewFolder;
    static const AppIcon SwapHoriz;
    static const AppIcon DragHandle;
    static const AppIcon Inbox;
    static const AppIcon Calendar;
    static const AppIcon Clock;
    static const AppIcon ThumbUp;
    static const AppIcon Monitor;
    static const AppIcon Location;
    static const AppIcon Hourglass;
    static const AppIcon Whatshot;
    static const AppIcon Sell;
    static const AppIcon ChevronLeft;
    static const AppIcon KeyboardReturn;
    static const AppIcon LayersClear;
    // Names with a prefix such as Davomat, Export or Pupil are ordinary icons; some of them repeat
    // a code point that a general name already has.
    static const AppIcon DavomatHistory;
    static const AppIcon DavomatDownload;
    static const AppIcon DavomatAddDate;
    static const AppIcon DavomatCalendar;
    static const AppIcon ExportGridOn;
    static const AppIcon ExportPdfFile;
    static const AppIcon PupilSms;
    static const AppIcon PupilSwap;
    static const AppIcon PupilRemove;
    static const AppIcon PupilGroup;
    static const AppIcon PupilGroupOff;
    static const AppIcon PupilInfo;
    static const AppIcon PupilCalendar;
    static const AppIcon Play;
    static const AppIcon Stop;
    static const AppIcon StopCircle;
    static const AppIcon Timer;
    static const AppIcon AlignLeft;
    static const AppIcon AlignCenter;
    static const AppIcon AlignRight;
    static const AppIcon Image;
    static const AppIcon AddPhoto;
    static const AppIcon BrokenImage;
    static const AppIcon PhotoLibrary;
    static const AppIcon PhotoSizeSelect;
    static const AppIcon ReminderOn;
    static const AppIcon DateRange;
    static const AppIcon Download;
    static const AppIcon Receipt;
    static const AppIcon ContentCopy;
    static const AppIcon ParentsLink;
    static const AppIcon WarningLetter;
    static const AppIcon Link;
    static const AppIcon Movie;
    static const AppIcon Upload;
    static const AppIcon Save;
    static const AppIcon Quiz;
    static const AppIcon EditNote;
    static const AppIcon DownloadDone;
    static const AppIcon NoteAlt;
    static const AppIcon Money;
    static const AppIcon RocketLaunch;
    static const AppIcon Login;
    static const AppIcon Tune;
    static const AppIcon Replay;
    static const AppIcon GridView;
    static const AppIcon Shuffle;
    static const AppIcon SwapVert;
    static const AppIcon Drafts;
    static const AppIcon ListNumbered;
    static const AppIcon Leaderboard;
    static const AppIcon Lightbulb;
    static const AppIcon Block;
    static const AppIcon AddCircle;
    static const AppIcon Stars;
    static const AppIcon Rocket;
    static const AppIcon Title;
    static const AppIcon ListBulleted;
    static const AppIcon PersonSearch;
    static const AppIcon LockOpen;
    static const AppIcon Topic;
    static const AppIcon AccountTree;
    static const AppIcon EmojiEmotions;
    static const AppIcon PhotoCamera;
    static const AppIcon ExpandMore;
    static const AppIcon ExpandLess;

private:
    // The glyph for the filled form, and also the source of the contour when the outline is
    // stroked. It should be a real code point for every icon.
    char32_t m_filled;
    // Equal to m_filled for an icon with one form, different for one with two, and zero for a
    // stroked one.
    char32_t m_outline;
};

// The definitions are inline, so the header can be included in many sources and still give one
// object per icon. They are constexpr, so they are ready before any code runs and do not depend on
// the order of static initialisation.
inline constexpr AppIcon AppIcon::Home = AppIcon::stroked(0xe88a);
inline constexpr AppIcon AppIcon::Book = AppIcon::stroked(0xea19);
inline constexpr AppIcon AppIcon::Coin = AppIcon::stroked(0xe263);
// Two code points: the first is drawn when `filled` is true, the second otherwise. Neither is
// stroked.
inline constexpr AppIcon AppIcon::Bell{0xe7f4, 0xe7f5};
inline constexpr AppIcon AppIcon::Sparkles = AppIcon::stroked(0xe65f);
inline constexpr AppIcon AppIcon::Person{0xe7fd, 0xe7ff};
// A single code point in braces calls the one-glyph constructor, so setFilled has no visible
// effect on this icon.
inline constexpr AppIcon AppIcon::Globe{0xe894};
inline constexpr AppIcon AppIcon::Phone{0xe324};
// The two forms need not be neighbours in the font: the code point between these two belongs to
// LockOpen.
inline constexpr AppIcon AppIcon::Lock{0xe897, 0xe899};
inline constexpr AppIcon AppIcon::Eye{0xe8f4};
inline constexpr AppIcon AppIcon::EyeOff{0xe8f5};
inline constexpr AppIcon AppIcon::Error{0xe000, 0xe001};
inline constexpr AppIcon AppIcon::CheckCircle{0xe86c, 0xe92d};
inline constexpr AppIcon AppIcon::Sun{0xe518};
inline constexpr AppIcon AppIcon::Moon{0xe51c};
inline constexpr AppIcon AppIcon::Logout{0xe9ba};
inline constexpr AppIcon AppIcon::Send{0xe163};
inline constexpr AppIcon AppIcon::ChevronRight{0xe5cc};
inline constexpr AppIcon AppIcon::ArrowBack{0xe5c4};
inline constexpr AppIcon AppIcon::Add{0xe145};
inline constexpr AppIcon AppIcon::Refresh{0xe5d5};
inline constexpr AppIcon AppIcon::WifiOff{0xe648};
inline constexpr AppIcon AppIcon::CloudOff{0xe2c1};
inline constexpr AppIcon AppIcon::School{0xe80c};
inline constexpr AppIcon AppIcon::SearchOff{0xea76};
inline constexpr AppIcon AppIcon::Clear{0xe14c};
inline constexpr AppIcon AppIcon::Edit{0xe3c9};
inline constexpr AppIcon AppIcon::Palette{0xe40a};
inline constexpr AppIcon AppIcon::Delete{0xe872};
inline constexpr AppIcon AppIcon::Settings{0xe8b8};
inline constexpr AppIcon AppIcon::Assignment{0xe85d};
inline constexpr AppIcon AppIcon::BarChart{0xe26b};
inline constexpr AppIcon AppIcon::People{0xe7fb};
inline constexpr AppIcon AppIcon::MoreVert{0xe5d4};
inline constexpr AppIcon AppIcon::MoreHoriz{0xe5d3};
inline constexpr AppIcon AppIcon::FilterList{0xe152};
inline constexpr AppIcon AppIcon::Schedule{0xe8b5};
inline constexpr AppIcon AppIcon::CheckBox{0xe834};
inline constexpr AppIcon AppIcon::CheckBoxBlank{0xe835};
inline constexpr AppIcon AppIcon::RadioUnchecked{0xe836};
inline constexpr AppIcon AppIcon::Check{0xe5ca};
inline constexpr AppIcon AppIcon::ArrowForward{0xe5e1};
inline constexpr AppIcon AppIcon::PersonAdd{0xe7fe};
inline constexpr AppIcon AppIcon::EventNote{0xe616};
inline constexpr AppIcon AppIcon::Payment{0xe8a1};
inline constexpr AppIcon AppIcon::Payments{0xef63};
inline constexpr AppIcon AppIcon::SortAlpha{0xe053};
inline constexpr AppIcon AppIcon::ArrowDownward{0xe5db};
inline constexpr AppIcon AppIcon::ArrowUpward{0xe5d8};
inline constexpr AppIcon AppIcon::Search{0xe8b6};
// Switching this icon between outline and filled, as a rating does, changes the glyph and not just
// the colour.
inline constexpr AppIcon AppIcon::Star{0xe838, 0xe83a};
inline constexpr AppIcon AppIcon::GiftCard{0xe8f6};
inline constexpr AppIcon AppIcon::Telegram{0xea6b};
// The two forms can lie far apart in the font, so an outline code point cannot be worked out from
// the filled one; look both up.
inline constexpr AppIcon AppIcon::WarningAmber{0xe002, 0xf083};
// The same code point as ArrowForward, so the two names compare equal and draw the same picture.
// Changing one does not change the other.
inline constexpr AppIcon AppIcon::ForwardChevron{0xe5e1};
inline constexpr AppIcon AppIcon::LibraryBooks{0xe02f};
inline constexpr AppIcon AppIcon::Close{0xe5cd};
inline constexpr AppIcon AppIcon::Backspace{0xe14a};
inline constexpr AppIcon AppIcon::Article{0xef42};
inline constexpr AppIcon AppIcon::PlayCircle{0xe038};
inline constexpr AppIcon AppIcon::Calculate{0xea5f};
inline constexpr AppIcon AppIcon::Checklist{0xe6b1};
inline constexpr AppIcon AppIcon::QrScanner{0xf206};
inline constexpr AppIcon AppIcon::Trophy{0xea65};
// Shares its glyph with Trophy but is stroked while `filled` is false. With `filled` true both
// draw the same picture, yet they never compare equal, since one outline is zero and the other is
// not.
inline constexpr AppIcon AppIcon::TrophyOutline = AppIcon::stroked(0xea65);
inline constexpr AppIcon AppIcon::Campaign{0xef49};
inline constexpr AppIcon AppIcon::PdfDocument{0xe415};
inline constexpr AppIcon AppIcon::VideoCamera{0xe04b};
inline constexpr AppIcon AppIcon::Gamepad{0xea28};
inline constexpr AppIcon AppIcon::Document{0xe873};
inline constexpr AppIcon AppIcon::DoneAll{0xe877};
inline constexpr AppIcon AppIcon::Cancel{0xe5c9};
inline constexpr AppIcon AppIcon::RemoveCircle{0xe15c};
inline constexpr AppIcon AppIcon::BellOff{0xe7f6};
inline constexpr AppIcon AppIcon::DeleteSweep{0xe16c};
// Has a separate outline form, unlike PupilInfo, which uses the filled glyph 0xe88e for both.
inline constexpr AppIcon AppIcon::Info{0xe88e, 0xe88f};
inline constexpr AppIcon AppIcon::Share{0xe80d};
inline constexpr AppIcon AppIcon::Publish{0xe255};
inline constexpr AppIcon AppIcon::Archive{0xe149};
inline constexpr AppIcon AppIcon::TrendingUp{0xe8e5};
inline constexpr AppIcon AppIcon::Folder{0xe2c7};
inline constexpr AppIcon AppIcon::FolderOpen{0xe2c8};
inline constexpr AppIcon AppIcon::CreateNewFolder{0xe2cc};
inline constexpr AppIcon AppIcon::SwapHoriz{0xe8d4};
inline constexpr AppIcon AppIcon::DragHandle{0xe25d};
inline constexpr AppIcon AppIcon::Inbox{0xe156};
inline constexpr AppIcon AppIcon::Calendar{0xe935};
inline constexpr AppIcon AppIcon::Clock{0xe192};
inline constexpr AppIcon AppIcon::ThumbUp{0xe8dc};
inline constexpr AppIcon AppIcon::Monitor{0xe30c};
inline constexpr AppIcon AppIcon::Location{0xe0c8};
inline constexpr AppIcon AppIcon::Hourglass{0xe88b};
inline constexpr AppIcon AppIcon::Whatshot{0xe80e};
inline constexpr AppIcon AppIcon::Sell{0xe227};
inline constexpr AppIcon AppIcon::ChevronLeft{0xe5cb};
inline constexpr AppIcon AppIcon::KeyboardReturn{0xe31b};
inline constexpr AppIcon AppIcon::LayersClear{0xe53c};
inline constexpr AppIcon AppIcon::DavomatHistory{0xe889};
inline constexpr AppIcon AppIcon::DavomatDownload{0xe2c4};
// The filled glyph is that of AddCircle, but this icon has an outline of its own, so the two look
// alike only when drawn filled.
inline constexpr AppIcon AppIcon::DavomatAddDate{0xe147, 0xe148};
// One of three names for 0xe935, with Calendar and PupilCalendar. A switch of glyph meant for all
// three has to be made in each line.
inline constexpr AppIcon AppIcon::DavomatCalendar{0xe935};
inline constexpr AppIcon AppIcon::ExportGridOn{0xe3ec};
// Equal to PdfDocument, as both use 0xe415 for both forms.
inline constexpr AppIcon AppIcon::ExportPdfFile{0xe415};
inline constexpr AppIcon AppIcon::PupilSms{0xe625};
// Equal to SwapHoriz; a comparison cannot tell which of the two names was used.
inline constexpr AppIcon AppIcon::PupilSwap{0xe8d4};
inline constexpr AppIcon AppIcon::PupilRemove{0xef66};
inline constexpr AppIcon AppIcon::PupilGroup{0xe7ef};
inline constexpr AppIcon AppIcon::PupilGroupOff{0xe747};
// Stays in the filled form even when `filled` is false, where Info would change to its outline
// glyph.
inline constexpr AppIcon AppIcon::PupilInfo{0xe88e};
inline constexpr AppIcon AppIcon::PupilCalendar{0xe935};
// From here to the end of the table each icon has a single code point, so the `filled` flag makes
// no difference to them.
inline constexpr AppIcon AppIcon::Play{0xe037};
inline constexpr AppIcon AppIcon::Stop{0xe047};
inline constexpr AppIcon AppIcon::StopCircle{0xef71};
inline constexpr AppIcon AppIcon::Timer{0xe425};
inline constexpr AppIcon AppIcon::AlignLeft{0xe236};
inline constexpr AppIcon AppIcon::AlignCenter{0xe234};
inline constexpr AppIcon AppIcon::AlignRight{0xe237};
inline constexpr AppIcon AppIcon::Image{0xe3f4};
inline constexpr AppIcon AppIcon::AddPhoto{0xe43e};
inline constexpr AppIcon AppIcon::BrokenImage{0xe3ad};
inline constexpr AppIcon AppIcon::PhotoLibrary{0xe413};
inline constexpr AppIcon AppIcon::PhotoSizeSelect{0xe433};
inline constexpr AppIcon AppIcon::ReminderOn{0xe7f7};
inline constexpr AppIcon AppIcon::DateRange{0xe916};
inline constexpr AppIcon AppIcon::Download{0xf090};
inline constexpr AppIcon AppIcon::Receipt{0xe8b0};
inline constexpr AppIcon AppIcon::ContentCopy{0xe14d};
inline constexpr AppIcon AppIcon::ParentsLink{0xe8d3};
inline constexpr AppIcon AppIcon::WarningLetter{0xe158};
inline constexpr AppIcon AppIcon::Link{0xe157};
inline constexpr AppIcon AppIcon::Movie{0xe02c};
inline constexpr AppIcon AppIcon::Upload{0xe2c6};
inline constexpr AppIcon AppIcon::Save{0xe161};
inline constexpr AppIcon AppIcon::Quiz{0xf04c};
inline constexpr AppIcon AppIcon::EditNote{0xe745};
inline constexpr AppIcon AppIcon::DownloadDone{0xf091};
inline constexpr AppIcon AppIcon::NoteAlt{0xf040};
inline constexpr AppIcon AppIcon::Money{0xe57d};
inline constexpr AppIcon AppIcon::RocketLaunch{0xeb9b};
inline constexpr AppIcon AppIcon::Login{0xea77};
inline constexpr AppIcon AppIcon::Tune{0xe429};
inline constexpr AppIcon AppIcon::Replay{0xe042};
inline constexpr AppIcon AppIcon::GridView{0xe9b0};
inline constexpr AppIcon AppIcon::Shuffle{0xe043};
inline constexpr AppIcon AppIcon::SwapVert{0xe8d5};
inline constexpr AppIcon AppIcon::Drafts{0xe151};
inline constexpr AppIcon AppIcon::ListNumbered{0xe242};
inline constexpr AppIcon AppIcon::Leaderboard{0xf20c};
inline constexpr AppIcon AppIcon::Lightbulb{0xe0f0};
inline constexpr AppIcon AppIcon::Block{0xe14b};
// Keeps the filled look in both states; DavomatAddDate is the constant that has the outline as its
// second form.
inline constexpr AppIcon AppIcon::AddCircle{0xe147};
inline constexpr AppIcon AppIcon::Stars{0xe8d0};
inline constexpr AppIcon AppIcon::Rocket{0xeba5};
inline constexpr AppIcon AppIcon::Title{0xe264};
inline constexpr AppIcon AppIcon::ListBulleted{0xe241};
inline constexpr AppIcon AppIcon::PersonSearch{0xf106};
inline constexpr AppIcon AppIcon::LockOpen{0xe898};
inline constexpr AppIcon AppIcon::Topic{0xf1c8};
inline constexpr AppIcon AppIcon::AccountTree{0xe97a};
inline constexpr AppIcon AppIcon::EmojiEmotions{0xea22};
inline constexpr AppIcon AppIcon::PhotoCamera{0xe412};
inline constexpr AppIcon AppIcon::ExpandMore{0xe5cf};
inline constexpr AppIcon AppIcon::ExpandLess{0xe5ce};

// A picture of the icon `size` logical pixels square for a device pixel ratio.
QPixmap iconPixmap(AppIcon icon, int size, const QColor &color, bool filled = false, qreal ratio = 1.0);
// Paints the icon into `rect`: the outline form, or the filled one.
void paintIcon(QPainter &painter, AppIcon icon, const QRectF &rect, const QColor &color, bool filled = false);

// One icon as a widget, in a tone of the theme, so it follows every theme change.
class IconView : public QWidget {
    Q_OBJECT
public:
    // The widget is fixed at `size` by `size` logical pixels and lets mouse events through, so it
    // can lie on a button or a row without catching its clicks.
    IconView(AppIcon icon, int size, TextTone tone, QWidget *parent = nullptr);
    // Changes the picture alone; size, tone and filled state stay as they were.
    void setIcon(AppIcon icon);
    // Also forgets a colour given by setColor, so of the two setters the one called last decides.
    void setTone(TextTone tone);
    // A colour of its own instead of a tone, e.g. a category's accent.
    void setColor(const QColor &color);
    // For an icon with one glyph this causes a repaint but no visible change.
    void setFilled(bool filled);
    // The colour it paints in now.
    QColor color() const;
    // Agrees with the fixed size set in the constructor, so a layout gets the same answer from
    // both.
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    // Fills the whole widget rectangle by way of paintIcon and takes the colour from color() at
    // that moment.
    void paintEvent(QPaintEvent *event) override;

private:
    // Held by value: two code points, with no tie to the constant it came from.
    AppIcon m_icon;
    int m_size;
    TextTone m_tone;
    // Invalid by default, which means that the tone decides. A valid colour overrides the tone and
    // then no longer follows the theme.
    QColor m_color;
    // A new view starts in the outline form, the same default that paintIcon and iconPixmap have.
    bool m_filled = false;
};
