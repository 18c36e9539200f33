# The local backend's sample data that the screenshot sets show too (tovrel_sample_data).
# Absolute and without "..", as the local backend's own file list names them.
get_filename_component(tovrel_samples_dir ${CMAKE_CURRENT_LIST_DIR}/../local_backend ABSOLUTE)
set(tovrel_shot_samples
  ${tovrel_samples_dir}/sample_library.cpp
  ${tovrel_samples_dir}/sample_ads.cpp
  ${tovrel_samples_dir}/sample_books.cpp
  ${tovrel_samples_dir}/sample_video.cpp
  ${tovrel_samples_dir}/sample_tests.cpp
  ${tovrel_samples_dir}/sample_collections.cpp
  ${tovrel_samples_dir}/sample_income.cpp
  ${tovrel_samples_dir}/sample_journal.cpp
  ${tovrel_samples_dir}/sample_answer_keys.cpp
  ${tovrel_samples_dir}/sample_pupils.cpp
  ${tovrel_samples_dir}/sample_profile.cpp
  ${tovrel_samples_dir}/sample_stories.cpp
  ${tovrel_samples_dir}/sample_workbook.cpp
  ${tovrel_samples_dir}/sample_statistics.cpp
  ${tovrel_samples_dir}/sample_olympiad.cpp)
