#pragma once

// The window classes and command numbers that programs use with the window link.
namespace kuralim::desktop {

inline constexpr char kClientWindowClass[] = "KuralimMain";
inline constexpr char kEditorWindowClass[] = "KuralimEditMain";
inline constexpr char kViewerWindowClass[] = "KuralimViewMain";
inline constexpr char kLauncherWindowClass[] = "KuralimUtility";

/// Viewer to a client screen, sent and awaited: the reader wants to answer the note.
inline constexpr int kCommandReply = 1014;
/// Editor to a client screen: the note was saved. The value is the input method's open state.
inline constexpr int kCommandNoteSaved = 1015;
/// Editor to a client screen: an answer was finished.
inline constexpr int kCommandReplyFinished = 1016;
/// Viewer to a client screen: its window was closed.
inline constexpr int kCommandViewerClosed = 1017;
/// Viewer to the database screen: a link has led to other information. The value is major * 1000 + minor.
inline constexpr int kCommandViewerJumped = 1018;
/// The same from a viewer that ends instead of following the link; the top byte of the value is the page.
inline constexpr int kCommandViewerHandsOverJump = 1019;
/// Viewer to a client screen: add the note's author to the own address book.
inline constexpr int kCommandAddAuthorToAddressBook = 1020;
/// A tool to the client or the launcher: settings that the server has loaded were changed.
inline constexpr int kCommandSettingsChanged = 2000;
/// Viewer to the client's main window. The value is 1 for full screen, else 0.
inline constexpr int kCommandViewerDisplayMode = 2010;
/// Editor to the note list as it ends. The value is the input method's open state.
inline constexpr int kCommandImeState = 40104;

}  // namespace kuralim::desktop
