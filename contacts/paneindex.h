// PaneIndex: the contacts program's panes in tab order, the start mode of the program and the
// parameter of the pane-switch message; Exit hides the window.
#pragma once

enum PaneIndex { kPaneFavorites = 0, kPaneContacts = 1, kPaneHistory = 2, kPaneExit = 3 };

// The main window's private messages.
inline constexpr unsigned kPaneSwitchMessage = 1124;
inline constexpr unsigned kPhotoReadyMessage = 1324;
// The Contacts pane's fade of a new picture, run after the paint that drew the row without it.
inline constexpr unsigned kPhotoFadeMessage = 1325;
