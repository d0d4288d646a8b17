/* orvsetup: the entry points the package installer calls while it installs
 * or removes Orvelle. Plain C so that any installer can load the library and
 * look the functions up by name. */
#pragma once

#define ORVSETUP_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* What every entry point returns: go on with the installation or removal
 * (the two init calls), or the step is done (the two exit calls). */
#define ORVSETUP_CONTINUE 0
#define ORVSETUP_DONE 0

/* Answers of the removal question. Any other value counts as Yes: only No
 * keeps the user's data. */
#define ORVSETUP_ANSWER_YES 1
#define ORVSETUP_ANSWER_NO 2

/* Asks the removal question: a Yes/No question with the question icon, Yes
 * as the default button, `text` in a box captioned `caption`, owned by
 * `parentWindow` (the opaque window handle the installer passed, may be
 * null). `text` holds a CR LF line break; a display may turn it into LF. */
typedef int (*OrvsetupAskFunction)(void* context, void* parentWindow, const char* text,
                                   const char* caption);

/* Told each file or folder the removal took away, once it is gone. */
typedef void (*OrvsetupRemovedFunction)(void* context, const char* path);

/* Installs who answers the removal question and who hears what was removed,
 * for every later call in this process; nulls remove them. Without an ask
 * function nobody can confirm the removal, and nothing is removed. */
ORVSETUP_API void Orvsetup_SetCallbacks(OrvsetupAskFunction ask, OrvsetupRemovedFunction removed,
                                        void* context);

/* Nothing to do before the files are installed. */
ORVSETUP_API int Install_Init(void* parentWindow, int firstCall, int previouslyInstalled,
                              const char* installFolder);

/* Nothing to do after the files are installed, whatever failed. */
ORVSETUP_API int Install_Exit(void* parentWindow, const char* installFolder, unsigned failedFolders,
                              unsigned failedFiles, unsigned failedKeys, unsigned failedValues,
                              unsigned failedShortcuts);

/* Before the program's files go: when the user has a navigation database,
 * asks whether the user's data goes too or is kept for a newer version, and
 * unless the answer is No removes the user's settings and the navigation
 * database. Failures are not reported; the removal always continues. */
ORVSETUP_API int Uninstall_Init(void* parentWindow, const char* installFolder);

/* Nothing to do after the program's files are gone. */
ORVSETUP_API int Uninstall_Exit(void* parentWindow);

#ifdef __cplusplus
}
#endif
