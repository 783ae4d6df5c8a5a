// CPaneHost: what the panes and the tab bar ask of the window that holds them (the popup menu, the
// card, the focus of the tab bar, the active pane, the main menu, the clip of the active pane), and
// the program-wide accessors the rest of the program draws and reads with.
#pragma once

#include <hostce/win.h>

class CContactCard;
class CPaneBase;
class CQorPopupMenu;
class CQorSurface;
struct ContactOptions;

class CPaneHost {
public:
    // The program's popup menu, which the active pane fills with its own commands.
    virtual CQorPopupMenu& Menu() = 0;
    // The one contact card, run modally by the panes and the list windows.
    virtual CContactCard& Card() = 0;
    // A pane holds the focus exactly when the tab bar does not.
    virtual bool TabBarHasFocus() = 0;
    // The pane on the screen, and its index (Favourites, Contacts, History).
    virtual CPaneBase* ActivePane() const = 0;
    virtual int ActivePaneIndex() const = 0;
    // Opens the main menu over the active pane: its commands, then Options, Help and About.
    virtual void ShowMainMenu() = 0;
    // A non-zero value makes the active pane let go of the focus.
    virtual void ForwardToPane(int value) = 0;
    // Adds the rectangle to what the active pane has left to draw.
    virtual void ExtendPaneClip(const RECT& rect) = 0;

    // What the whole program reads and draws with.
    virtual ContactOptions& Options() = 0;
    virtual HFONT NormalFont() const = 0;
    virtual HFONT BoldFont() const = 0;
    virtual CQorSurface* IconStrip() = 0;

protected:
    ~CPaneHost() = default;
};

// The program's host, its main window, from its building until it goes (null otherwise).
void SetProgramPaneHost(CPaneHost* host);
CPaneHost* ProgramPaneHost();

// The accessors every part of the program reads through; null without the host.
ContactOptions* GetContactOptions();
HFONT GetNormalFont();
HFONT GetBoldFont();
CQorSurface* MainIconStrip();
