# The local backend's sample data that the screenshot sets show too (tovrel_sample_data).
set(tovrel_shot_samples
  ${CMAKE_CURRENT_LIST_DIR}/../local_backend/sample_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../local_backend/sample_ads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../local_backend/sample_books.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../local_backend/sample_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../local_backend/sample_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../local_backend/sample_collections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../local_backend/sample_income.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../local_backend/sample_journal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../local_backend/sample_answer_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../local_backend/sample_pupils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../local_backend/sample_profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../local_backend/sample_stories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../local_backend/sample_workbook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../local_backend/sample_statistics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../local_backend/sample_olympiad.cpp)
