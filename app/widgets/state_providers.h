/*
 * Applies one provider macro to each of nineteen store types and includes the state headers beside
 * it. A source that includes this header takes in all of those headers, so a change to one of them
 * rebuilds it. The include guard also keeps the macro from being expanded twice in one source. The
 * includes are sorted by file name but the macro lines are not: a new store's line goes where the
 * root nests it.
 */
#pragma once

#include "widgets/providers.h"

#include "state/article_state.h"
#include "state/course_state.h"
#include "state/daromad_state.h"
#include "state/guruh_state.h"
#include "state/jonli_test_state.h"
#include "state/lesson_state.h"
#include "state/notification_state.h"
#include "state/pdf_book_state.h"
#include "state/profil_state.h"
#include "state/promo_state.h"
#include "state/reklama_state.h"
#include "state/story_state.h"
#include "state/subject_state.h"
#include "state/teacher_auth_state.h"
#include "state/teacher_state.h"
#include "state/test_state.h"
#include "state/test_toplam_state.h"
#include "state/vazifa_natija_state.h"
#include "state/vazifa_state.h"

// One provider per store, in the order the root nests them; see providers.h.
TOVREL_DECLARE_PROVIDER(SubjectState);
TOVREL_DECLARE_PROVIDER(TeacherAuthState);
TOVREL_DECLARE_PROVIDER(TeacherState);
TOVREL_DECLARE_PROVIDER(CourseState);
TOVREL_DECLARE_PROVIDER(LessonState);
TOVREL_DECLARE_PROVIDER(TestState);
TOVREL_DECLARE_PROVIDER(TestToplamState);
TOVREL_DECLARE_PROVIDER(JonliTestState);
TOVREL_DECLARE_PROVIDER(GuruhState);
TOVREL_DECLARE_PROVIDER(VazifaState);
TOVREL_DECLARE_PROVIDER(VazifaNatijaState);
TOVREL_DECLARE_PROVIDER(ReklamaState);
TOVREL_DECLARE_PROVIDER(ArticleState);
TOVREL_DECLARE_PROVIDER(PdfBookState);
TOVREL_DECLARE_PROVIDER(StoryState);
TOVREL_DECLARE_PROVIDER(ProfilState);
TOVREL_DECLARE_PROVIDER(PromoState);
TOVREL_DECLARE_PROVIDER(NotificationState);
TOVREL_DECLARE_PROVIDER(DaromadState);
