// Dialogs from templates, message boxes and the common file and folder dialogs.
//
// A dialog template is a table of controls in dialog units, registered by id
// (RegisterDialogTemplate) by the library that owns it. Creating a dialog turns
// the units into pixels with the metrics of the template's font: the average
// width of its letters (horizontal base unit) and its character height
// (vertical base unit); x pixels = x units * base x / 4, y = y units * base y / 8.
// A template with WS_CHILD makes a child panel (a dialog that lives inside
// another window); otherwise a top-level dialog.
//
// DoModal runs the dialog in a nested event loop of the toolkit until
// EndDialog; messages posted to the dialog (a command from a worker, a timer)
// are served meanwhile. Message boxes and the file and folder dialogs have a
// test hook that answers in place of a user.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/Wnd.h"

struct DialogItemTemplate {
  const char* windowClass;  // "Button", "Static", "Edit", "ComboBox", "ListBox", "SysListView32", ...
  int id;
  const char* text;
  DWORD style;  // WS_CHILD is implied
  DWORD exStyle;
  short x, y, cx, cy;  // dialog units
};

struct DialogTemplate {
  UINT id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units; cx, cy the client area
  std::string caption;
  std::string fontFace = "MS Sans Serif";
  WORD fontSize = 8;  // points
  std::vector<DialogItemTemplate> items;
};

void RegisterDialogTemplate(DialogTemplate dialogTemplate);
const DialogTemplate* FindDialogTemplate(UINT id);

// The items of a template as a resource script writes them (default styles
// of each statement added to the given ones).
namespace dlg {
DialogItemTemplate PushButton(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0);
DialogItemTemplate DefPushButton(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0);
DialogItemTemplate LText(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0);
DialogItemTemplate CText(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0);
DialogItemTemplate RText(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0);
DialogItemTemplate EditText(int id, short x, short y, short cx, short cy, DWORD style = 0);
DialogItemTemplate ComboBox(int id, short x, short y, short cx, short cy, DWORD style = 0);
DialogItemTemplate ListBox(int id, short x, short y, short cx, short cy, DWORD style = 0);
DialogItemTemplate GroupBox(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0);
DialogItemTemplate AutoCheckBox(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0);
DialogItemTemplate AutoRadioButton(const char* text, int id, short x, short y, short cx, short cy, DWORD style = 0);
DialogItemTemplate Control(const char* text, int id, const char* windowClass, DWORD style, short x, short y, short cx,
                           short cy, DWORD exStyle = 0);
}  // namespace dlg

class CDialog : public CWnd {
 public:
  CDialog();
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  explicit CDialog(LPCTSTR templateName, CWnd* parent = nullptr);
  ~CDialog() override;

  // Modeless: creates the dialog; shown when its template has WS_VISIBLE.
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  BOOL Create(LPCTSTR templateName, CWnd* parent = nullptr);
  BOOL CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
  // Modal: runs until EndDialog and gives its result; -1 when the dialog
  // could not be made.
  virtual INT_PTR DoModal();
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* control);
  void SetDefID(UINT id);
  DWORD GetDefID() const;
  // Dialog units to pixels with this dialog's font.
  void MapDialogRect(LPRECT rect) const;
  // The base units (pixels) of this dialog's font.
  CSize GetBaseUnits() const { return m_baseUnits; }
  UINT GetTemplateId() const { return m_templateId; }
  void SetTemplateId(UINT id) { m_templateId = id; }
  bool IsModal() const { return m_modal; }

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CWnd* m_pParentWnd = nullptr;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  LRESULT HandleInitDialog_(WPARAM, LPARAM);
  BOOL Build(const DialogTemplate& t, CWnd* parent, bool modal);
  UINT m_templateId = 0;
  std::string m_templateName;
  bool m_modal = false;
  bool m_ended = false;
  int m_result = IDCANCEL;
  CSize m_baseUnits;
  CFont* m_font = nullptr;
};

// The base units of a font given by face and point size (the horizontal one
// the average width of the 52 letters, the vertical one the character height).
CSize DialogBaseUnits(const char* face, int pointSize);

// Message boxes. A hook answers in place of the user (tests); it sees the
// text, the caption and the kind, and gives the button's id.
typedef std::function<int(const char* text, const char* caption, UINT type)> MessageBoxHook;
void SetMessageBoxHook(MessageBoxHook hook);
int ShowMessageBox(CWnd* owner, const char* text, const char* caption, UINT type);
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = 0);
int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type);

// File dialogs. OFN flags as the platform has them.
#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_ALLOWMULTISELECT 0x00000200u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_CREATEPROMPT 0x00002000u
#define OFN_EXPLORER 0x00080000u
#define OFN_NODEREFERENCELINKS 0x00100000u
#define OFN_ENABLESIZING 0x00800000u

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  LPCSTR lpstrFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  LPCSTR lpstrDefExt;
};

// What a file dialog asks: the hook answers with the chosen paths (none:
// cancelled).
struct FileDialogRequest {
  bool open;
  std::string title;
  std::string initialFolder;
  std::string fileName;
  std::string filter;  // "Text|*.txt|All|*.*|"
  DWORD flags;
  DWORD filterIndex;
};
typedef std::function<std::vector<std::string>(const FileDialogRequest& request, DWORD* filterIndex)> FileDialogHook;
void SetFileDialogHook(FileDialogHook hook);

class CFileDialog : public CDialog {
 public:
  CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension = nullptr, LPCTSTR fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr, CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;
  // Several chosen files: a position, then each path.
  void* GetStartPosition() const;
  CString GetNextPathName(void*& position) const;

  OPENFILENAME m_ofn{};

 private:
  bool m_open;
  std::string m_defaultExtension;
  std::string m_filter;
  std::string m_initialName;
  std::vector<std::string> m_chosen;
  std::string m_title;
};

// The folder browser. The hook answers the chosen folder (empty: cancelled).
typedef std::function<std::string(const char* title, const char* initialFolder)> FolderDialogHook;
void SetFolderDialogHook(FolderDialogHook hook);
// Asks for a folder; empty when the user cancelled.
CString BrowseForFolder(CWnd* owner, const char* title, const char* initialFolder);
