// The display-mode dialog on Win32: a dialog "Choose!" built from a
// template in memory (no resource file), with the hint "FullHD
// reccomended(!)", a drop-down list of the given labels, and the buttons "Go!"
// (the default; disabled while nothing is selected) and "Argh.". Enter
// confirms, Escape and the close box cancel. Main thread only; call before
// any SDL window exists.
#include "platform/mode_dialog.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/utf16_win32.h"

namespace {

constexpr WORD kHintId = 100;
constexpr WORD kComboId = 101;

// Predefined window-class atoms a dialog item may name instead of a string.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kComboBoxClass = 0x0085;

// Layout in dialog units (a quarter of the average character width, an eighth
// of the character height), so it follows the dialog font.
constexpr short kMargin = 7;
constexpr short kWidth = 140;
constexpr short kInnerWidth = kWidth - 2 * kMargin;
constexpr short kHintY = kMargin;
constexpr short kHintHeight = 9;
constexpr short kComboY = kHintY + kHintHeight + 4;
constexpr short kComboHeight = 12;  // the closed box; the template adds the list
constexpr short kButtonWidth = 50;
constexpr short kButtonHeight = 14;
constexpr short kButtonGap = 4;
constexpr short kButtonY = kComboY + kComboHeight + 9;
constexpr short kHeight = kButtonY + kButtonHeight + kMargin;

struct DialogState {
    const std::vector<std::wstring>* labels = nullptr;
    int preselected = -1;
    int chosen = -1;
    INT_PTR ended = 0;  // IDOK or IDCANCEL once the dialog is done
};

// One line describing a system error code, without the trailing period and
// line break FormatMessage adds.
std::string systemMessage(DWORD code)
{
    if (code == 0)
        return "no reason given by the system";
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                  nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length && buffer)
        text = narrowUtf16(buffer);
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == ' ' || text.back() == '.' || text.back() == '\r' ||
                             text.back() == '\n'))
        text.pop_back();
    if (text.empty())
        return "error " + std::to_string(code);
    return text + " (error " + std::to_string(code) + ")";
}

// Builds a DLGTEMPLATE and its DLGITEMTEMPLATEs in a WORD buffer; every
// template starts on a DWORD boundary, strings are UTF-16 and zero-ended.
class TemplateWriter {
public:
    void dword(DWORD value)
    {
        words_.push_back(LOWORD(value));
        words_.push_back(HIWORD(value));
    }
    void word(WORD value) { words_.push_back(value); }
    void text(const wchar_t* value)
    {
        for (; *value; ++value)
            words_.push_back(static_cast<WORD>(*value));
        words_.push_back(0);
    }
    void align()
    {
        if (words_.size() % 2)
            words_.push_back(0);
    }
    void item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom,
              const wchar_t* title)
    {
        align();
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(0);  // extended style
        for (short v : {x, y, cx, cy})
            word(static_cast<WORD>(v));
        word(id);
        word(0xFFFF);
        word(classAtom);
        text(title);
        word(0);  // no creation data
    }
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    std::vector<WORD> words_;
};

// Wine's combo box swallows every WM_SYSKEYDOWN, so Alt+F4 with the list
// focused would not close the dialog; hand that key to the default handling,
// which closes the dialog as it does from any other control.
LRESULT CALLBACK comboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(combo, GWLP_USERDATA));
    if (message == WM_SYSKEYDOWN && wParam == VK_F4)
        return DefWindowProcW(combo, message, wParam, lParam);
    return CallWindowProcW(original, combo, message, wParam, lParam);
}

void updateConfirm(HWND dialog)
{
    LRESULT selected = SendDlgItemMessageW(dialog, kComboId, CB_GETCURSEL, 0, 0);
    EnableWindow(GetDlgItem(dialog, IDOK), selected != CB_ERR);
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        state = reinterpret_cast<DialogState*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        HWND combo = GetDlgItem(dialog, kComboId);
        for (const std::wstring& label : *state->labels)
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
        if (state->preselected >= 0 && state->preselected < static_cast<int>(state->labels->size()))
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(state->preselected), 0);
        updateConfirm(dialog);
        SetWindowLongPtrW(combo, GWLP_USERDATA, GetWindowLongPtrW(combo, GWLP_WNDPROC));
        SetWindowLongPtrW(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(comboProc));
        SetFocus(combo);
        // Started from a console, the dialog would otherwise open behind it.
        SetForegroundWindow(dialog);
        return FALSE;  // focus is set by hand
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            // Nothing to confirm while nothing is selected, whoever sent IDOK.
            LRESULT selected = SendDlgItemMessageW(dialog, kComboId, CB_GETCURSEL, 0, 0);
            if (selected == CB_ERR)
                return TRUE;
            state->chosen = static_cast<int>(selected);
            state->ended = IDOK;
            return TRUE;
        }
        case IDCANCEL:
            state->ended = IDCANCEL;
            return TRUE;
        case kComboId:
            if (HIWORD(wParam) == CBN_SELCHANGE)
                updateConfirm(dialog);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        state->ended = IDCANCEL;
        return TRUE;
    }
    return FALSE;
}

}  // namespace

ModeDialogResult runModeDialog(const std::vector<std::string>& labels, int preselected, int* chosen,
                               std::string* error, const std::string& title)
{
    std::vector<std::wstring> wideLabels;
    wideLabels.reserve(labels.size());
    for (const std::string& label : labels)
        wideLabels.push_back(widenUtf8(label));

    TemplateWriter t;
    t.dword(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    t.dword(0);  // extended style
    t.word(4);   // items
    for (short v : {short(0), short(0), kWidth, kHeight})
        t.word(static_cast<WORD>(v));
    t.word(0);  // no menu
    t.word(0);  // the predefined dialog class
    t.text(widenUtf8(title).c_str());
    t.word(8);  // points
    t.text(L"MS Shell Dlg");

    t.item(SS_CENTER | SS_NOPREFIX, kMargin, kHintY, kInnerWidth, kHintHeight, kHintId, kStaticClass,
           L"FullHD reccomended(!)");
    // The height of a drop-down list's template is that of the open list: room
    // for up to ten items before it scrolls.
    int shown = std::clamp(static_cast<int>(labels.size()), 1, 10);
    t.item(CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kMargin, kComboY, kInnerWidth,
           static_cast<short>(kComboHeight + 2 + 10 * shown), kComboId, kComboBoxClass, L"");
    // The buttons sit in a row at the bottom right, "Go!" first.
    short cancelX = kWidth - kMargin - kButtonWidth;
    short goX = cancelX - kButtonGap - kButtonWidth;
    t.item(BS_DEFPUSHBUTTON | WS_TABSTOP, goX, kButtonY, kButtonWidth, kButtonHeight, IDOK,
           kButtonClass, L"Go!");
    t.item(BS_PUSHBUTTON | WS_TABSTOP, cancelX, kButtonY, kButtonWidth, kButtonHeight, IDCANCEL,
           kButtonClass, L"Argh.");

    DialogState state;
    state.labels = &wideLabels;
    state.preselected = preselected;
    SetLastError(0);
    // Modeless, with a loop of our own (the dialog manager's keys through
    // IsDialogMessage, as in a modal one), so that a cancelled dialog need
    // not be taken down: the caller ends the process, and the window goes
    // with it. Hiding a window first, Wine waits for a window manager to
    // say so, two seconds where there is none.
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), t.get(), nullptr, dialogProc,
                                             reinterpret_cast<LPARAM>(&state));
    if (!dialog) {
        if (error)
            *error = "cannot open the display-mode dialog: " + systemMessage(GetLastError());
        return ModeDialogResult::Failed;
    }
    MSG message;
    while (!state.ended) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // A quit asked of the thread: passed on, and the run ends.
            PostQuitMessage(static_cast<int>(message.wParam));
            state.ended = IDCANCEL;
        } else if (got == -1) {
            state.ended = IDCANCEL;
        } else if (!IsDialogMessageW(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (state.ended == IDOK && state.chosen >= 0) {
        DestroyWindow(dialog);
        *chosen = state.chosen;
        return ModeDialogResult::Chosen;
    }
    return ModeDialogResult::Cancelled;
}
