// mapi_direct.exe: the least a program can do to hand one message to the
// default mail client: load the system's mapi32.dll, take MAPISendMail and
// call it once with the compose dialog asked for, as the system route of
// Vamblo does. tools/bench-wine times it beside vamblo.exe. Exit code: the
// MAPISendMail result, or 100 when the library or the function is missing.
#include <windows.h>
#include <mapi.h>

#include <cstdio>

int main() {
  HMODULE library = LoadLibraryA("mapi32.dll");
  if (library == nullptr) {
    std::fprintf(stderr, "mapi_direct: mapi32.dll does not load\n");
    return 100;
  }
  auto send = reinterpret_cast<LPMAPISENDMAIL>(
      reinterpret_cast<void*>(GetProcAddress(library, "MAPISendMail")));
  if (send == nullptr) {
    std::fprintf(stderr, "mapi_direct: mapi32.dll has no MAPISendMail\n");
    FreeLibrary(library);
    return 100;
  }
  char name[] = "jan.novak@example.cz";
  char address[] = "SMTP:jan.novak@example.cz";
  char subject[] = "Faktura 2026-0042";
  char note[] = "Dobrý den, v příloze Vám zasíláme fakturu.";
  MapiRecipDesc recipient = {};
  recipient.ulRecipClass = MAPI_TO;
  recipient.lpszName = name;
  recipient.lpszAddress = address;
  MapiMessage message = {};
  message.lpszSubject = subject;
  message.lpszNoteText = note;
  message.nRecipCount = 1;
  message.lpRecips = &recipient;
  const ULONG result = send(0, 0, &message, MAPI_LOGON_UI | MAPI_DIALOG, 0);
  FreeLibrary(library);
  return static_cast<int>(result);
}
