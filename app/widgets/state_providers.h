#pragma once

#include "widgets/providers.h"

#include "state/subject_state.h"
#include "state/teacher_auth_state.h"

// One provider per store; see providers.h.
TOVREL_DECLARE_PROVIDER(SubjectState);
TOVREL_DECLARE_PROVIDER(TeacherAuthState);
