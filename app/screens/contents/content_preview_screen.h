#pragma once

#include "models/course.h"
#include "models/jonli_test.h"
#include "models/lesson.h"
#include "models/reklama.h"
#include "models/test_item.h"
#include "models/test_toplam.h"
#include "widgets/page.h"

#include <QString>
#include <variant>

class QVBoxLayout;

// A content shown read-only as pupils see it.
using PreviewItem = std::variant<Course, Lesson, TestItem, TestToplam, JonliTest, Reklama>;

class ContentPreviewScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 900;
    static constexpr int kNumberSize = 32;
    static constexpr double kEmojiSize = 40;

    explicit ContentPreviewScreen(PreviewItem item, QWidget *parent = nullptr);
    static QString titleFor(const PreviewItem &item);
    PreviewItem item;

private:
    // A problem collection: its head and one numbered card per video solution handed over for it.
    void buildCollection(const TestToplam &collection);
    void buildComingSoon();
};
