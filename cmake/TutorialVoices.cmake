# The tutorial's spoken lines: spoken by espeak-ng at build time and built into the game, which
# reads no files at run time. Without espeak-ng the game builds with silent steps.
find_program(ESPEAK_NG espeak-ng)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(voice_lines ${CMAKE_CURRENT_SOURCE_DIR}/src/content/gameplay/TutorialVoices.txt)
set(voice_cpp ${CMAKE_CURRENT_BINARY_DIR}/generated/TutorialVoiceData.cpp)
set(voice_script ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_voices.py)
if(ESPEAK_NG AND EXISTS "${ESPEAK_NG}")
  set(voice_speaker ${ESPEAK_NG})
else()
  message(STATUS "espeak-ng not found: the tutorial's steps are built silent")
  set(voice_speaker "")
endif()
add_custom_command(OUTPUT ${voice_cpp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND Python3::Interpreter ${voice_script} ${voice_lines} ${voice_cpp} ${voice_speaker}
  DEPENDS ${voice_lines} ${voice_script}
  COMMENT "Speaking the tutorial's lines" VERBATIM)
target_sources(shiftbot_content PRIVATE ${voice_cpp})
