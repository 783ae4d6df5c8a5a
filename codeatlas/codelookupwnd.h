// CCodeLookupWnd: the whole screen of the area-code program, one full-screen page with three
// faces: Search (a drawn keypad, the entry box, Clear and Locate, and the list the code is sought
// in first), Location (the place's facts after the globe has turned to it) and About. The globe
// turns on window timer 1; a code found nowhere shows "unknown" until timer 8 clears it.
#pragma once

#include <hostce/imaging.h>
#include <hostce/win.h>

#include "codeatlas/shared/codetable.h"
#include "codeatlas/shared/qorframe.h"
#include "framework/qornineslice.h"
#include "framework/qorpage.h"
#include "framework/qorpopupmenu.h"
#include "framework/qorsurface.h"

enum LookupPage : int32_t { kSearchPage = 0, kResultPage = 1, kAboutPage = 2 };

// The window's timers and the commands of its popups.
inline constexpr UINT_PTR kGlobeTimer = 1;
inline constexpr UINT kGlobeTimerMs = 33;
inline constexpr UINT_PTR kUnknownTimer = 8;
inline constexpr UINT kUnknownTimerMs = 2500;
inline constexpr int kListCommandFirst = 1424;
inline constexpr int kListCommandLast = 1923;
inline constexpr int kQuitCommand = 32771;
inline constexpr int kHelpCommand = 32772;
inline constexpr int kAboutCommand = 32773;
inline constexpr int kGlobeFrames = 31;

class CCodeLookupWnd : public CQorPage {
public:
    CCodeLookupWnd();
    ~CCodeLookupWnd() override;

    // Loads the pictures not loaded yet, then the code table, with the reference window's DC.
    void LoadImages(HWND reference, HINSTANCE instance);
    // 1 when the digit was taken; refused off the Search page, for a digit outside 0 to 9, and when
    // the code is full (four digits after a leading 1, else three).
    int AppendDigit(int digit);
    void ClearText();
    // Seeks the typed code in the current list, then in the other, and turns the globe to it; a
    // code found nowhere shows "unknown".
    void Locate();
    // Turns the globe to the selected entry; the Location page shows when it gets there.
    void StartGlobe();
    // The row of facts n (0 to 8) of the selected entry as the Location page shows it; empty when
    // the row has nothing to show.
    void ResultRowText(int row, WCHAR* text, size_t capacity) const;

    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnChar(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKeyUp(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLButtonUp(HWND window, POINT point) override;
    LRESULT OnLButtonDown(HWND window, POINT point) override;
    LRESULT OnMouseMove(HWND window, POINT point) override;
    LRESULT OnTimer(HWND window, WPARAM timerId, LPARAM lParam) override;
    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;

    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    int DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void OnLeftSoftKey() override;
    void OnRightSoftKey() override;

    CQorFrame m_entryFrame;
    CCodeTable m_table;
    CQorPopupMenu m_popupMenu;
    // The globe's picture, decoded at the start; a frame's surface (its mask worked out, doubled on
    // a high-resolution screen) is made the first time the frame is shown.
    IImage* m_globePicture = nullptr;
    CQorSurface m_globeFrames[kGlobeFrames];
    // The surface of one frame of the globe, G x G, made on first use; null without the picture.
    const CQorSurface* GlobeFrame(int frame);
    CQorSurface m_dropArrow;
    CQorNineSlice m_buttonSkin;
    CQorNineSlice m_keySkin;
    CQorNineSlice m_buttonPressedSkin;
    CQorNineSlice m_keyPressedSkin;
    CQorNineSlice m_titleSkin;
    CQorNineSlice m_panelSkin;
    CQorNineSlice m_resultSkin;
    LookupPage m_page = kSearchPage;
    CodeListKind m_mode = CountryList;
    WCHAR m_entryText[16] = {};

    RECT m_titleBox{};
    RECT m_titleTextBox{};
    RECT m_globeBox{};
    RECT m_panelBox{};
    RECT m_resultBox{};
    RECT m_entryBox{};
    RECT m_clearBox{};
    RECT m_locateBox{};
    RECT m_searchByBox{};
    RECT m_searchByLabelBox{};
    RECT m_searchByValueBox{};
    RECT m_menuKeyBox{};
    RECT m_rightKeyBox{};
    RECT m_keyBoxes[10]{};
    RECT m_rowBoxes[9]{};

    // The title font is the page's own (bold, four ninths of the icon width).
    HFONT m_titleSmallFont = nullptr;
    HFONT m_captionFont = nullptr;
    HFONT m_keyFont = nullptr;
    HFONT m_entryFont = nullptr;
    int32_t m_globeFrame = 0;
    int32_t m_keyPressed[10] = {};
    int32_t m_clearPressed = 0;
    int32_t m_locatePressed = 0;

private:
    void LayOut(const RECT& client);
    void Redraw(const RECT& box);  // invalidates the box and paints it at once
    void RedrawAll();
    void ShowMenu();
    void ShowList();
    void NextScheme();
    void PaintPictures(CQorSurface& back, const RECT& clip);
    void PaintSearchPage(CQorSurface& back, const RECT& clip);
    void PaintGlobe(CQorSurface& back, const RECT& clip);
    void PaintTexts(CQorSurface& back, const RECT& client, const RECT& clip);
    void PaintSearchTexts(CQorSurface& back, const RECT& clip);
    void PaintResultTexts(CQorSurface& back, const RECT& clip);
    LONG GlobeLeftEdge(LONG top, LONG bottom);
    void PaintAbout(CQorSurface& back, const RECT& client, const RECT& clip);
    int GlobeSize() const;

    int32_t m_entryFrameSet = 0;  // the entry frame has been set since the last layout
};
