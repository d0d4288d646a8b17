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

/* Told each file or folder of the user's data that is still there because
 * the removal could not take it away, with the system's text for the error
 * (e.g. "Permission denied"). */
typedef void (*OrvsetupFailedFunction)(void* context, const char* path, const char* reason);

/* Installs who answers the removal question and who hears what was removed,
 * for every later call in this process; nulls remove them. Without an ask
 * function nobody can confirm the removal, and nothing is removed. */
ORVSETUP_API void Orvsetup_SetCallbacks(OrvsetupAskFunction ask, OrvsetupRemovedFunction removed,
                                        void* context);

/* Installs who hears what could not be removed, with its own context, for
 * every later call in this process; null removes it. Orvsetup_SetCallbacks
 * leaves it as it is. */
ORVSETUP_API void Orvsetup_SetFailedCallback(OrvsetupFailedFunction failed, void* context);

/* Nothing to do before the files are installed. */
ORVSETUP_API int Install_Init(void* parentWindow, int firstCall, int previouslyInstalled,
                              const char* installFolder);

/* Nothing to do after the files are installed, whatever failed. */
ORVSETUP_API int Install_Exit(void* parentWindow, const char* installFolder, unsigned failedFolders,
                              unsigned failedFiles, unsigned failedKeys, unsigned failedValues,
                              unsigned failedShortcuts);

/* Before the program's files go: when the user has a navigation database,
 * asks whether the user's data goes too or is kept for a newer version, and
 * unless the answer is No removes the user's settings, the navigation
 * database, its backup and the other files the program made beside it.
 * What cannot be removed goes to the failed callback; the removal of the
 * program always continues. */
ORVSETUP_API int Uninstall_Init(void* parentWindow, const char* installFolder);

/* Nothing to do after the program's files are gone. */
ORVSETUP_API int Uninstall_Exit(void* parentWindow);

#ifdef __cplusplus
}
#endif
