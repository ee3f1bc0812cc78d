// A helper of the end-to-end tests, run under Wine beside the program under
// test: it finds the program's message box (the one dialog window on the
// screen, whatever its caption), reports what the box shows, and presses its
// OK button.
//
//   message_box_probe wait SECONDS REPORT   waits for the box, writes REPORT
//   message_box_probe press                 presses OK on the box
//
// The report has one item a line: "caption=", "text=" (the box's message,
// blanks kept), "window=" (the benchmark's window while the box is shown:
// absent, minimised or shown) and "box=" (the box's
// screen rectangle: left top right bottom). Exit code 0 on success, 1 when no
// box appears in time, 2 on bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* DialogClass = "#32770";  // the class of every message box

HWND FindBox() { return FindWindowA(DialogClass, nullptr); }

// The dialog window exists before its caption and text are set; it is shown
// only after that, so a box is read once it is visible.
HWND FindShownBox() {
  HWND box = FindBox();
  return box != nullptr && IsWindowVisible(box) ? box : nullptr;
}

struct StaticSearch {
  char text[512];
};

BOOL CALLBACK FindStaticText(HWND child, LPARAM raw) {
  StaticSearch* search = reinterpret_cast<StaticSearch*>(raw);
  char className[64] = {};
  GetClassNameA(child, className, sizeof className);
  if (std::strcmp(className, "Static") != 0) return TRUE;
  char text[sizeof search->text] = {};
  if (GetWindowTextA(child, text, sizeof text) <= 0) return TRUE;  // the icon's control
  std::memcpy(search->text, text, sizeof text);
  return FALSE;
}

int Wait(int seconds, const char* reportPath) {
  HWND box = nullptr;
  for (DWORD start = GetTickCount(); !box; Sleep(50)) {
    box = FindShownBox();
    if (!box && GetTickCount() - start > static_cast<DWORD>(seconds) * 1000u) {
      std::fprintf(stderr, "no message box within %d s\n", seconds);
      return 1;
    }
  }
  StaticSearch search = {};
  EnumChildWindows(box, FindStaticText, reinterpret_cast<LPARAM>(&search));
  char shownCaption[256] = {};
  GetWindowTextA(box, shownCaption, sizeof shownCaption);
  RECT rect = {};
  GetWindowRect(box, &rect);
  HWND benchmarkWindow = FindWindowA("ZELKWIN32", nullptr);
  const char* windowState = benchmarkWindow == nullptr ? "absent"
                            : IsIconic(benchmarkWindow) ? "minimised"
                                                        : "shown";

  FILE* report = std::fopen(reportPath, "wb");
  if (!report) {
    std::fprintf(stderr, "cannot write %s\n", reportPath);
    return 2;
  }
  std::fprintf(report, "caption=%s\ntext=%s\nwindow=%s\nbox=%ld %ld %ld %ld\n", shownCaption,
               search.text, windowState, rect.left, rect.top,
               rect.right, rect.bottom);
  std::fclose(report);
  return 0;
}

int Press() {
  HWND box = FindBox();
  if (!box) {
    std::fprintf(stderr, "no message box\n");
    return 1;
  }
  HWND ok = GetDlgItem(box, IDOK);
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "wait") == 0) return Wait(std::atoi(argv[2]), argv[3]);
  if (argc == 2 && std::strcmp(argv[1], "press") == 0) return Press();
  std::fprintf(stderr, "usage: message_box_probe wait SECONDS REPORT | press\n");
  return 2;
}
