// Vamblo's own user texts. Narrow literals are compiled to Windows-1250, the
// code page the texts are stored and shown in.
#pragma once

namespace mailer::texts {

// The version text and the caption separator are plain texts with no formatting codes.
inline constexpr const char* kVersion = "1.02";
inline constexpr const char* kFormCaption = "Pracuji...";
inline constexpr const char* kVersionCaptionSeparator = " - ver. ";
inline constexpr const char* kSplashLabel = "čekejte prosím...";

// The group caption and the three choices below it offer the ways of sending: automatic choice,
// the system's default MAPI client, or the selected client.
inline constexpr const char* kClientTypeGroup = "E-mailový klient pro odesílání";
inline constexpr const char* kAutomaticChoice = "vybrat automaticky";
inline constexpr const char* kMapiChoice = "použít výchozí (MAPI)";
inline constexpr const char* kDirectChoice = "použít vybraný";
// These button labels match the "Uložit" and "Storno" steps that end the event loop.
inline constexpr const char* kSaveButton = "Uložit";
inline constexpr const char* kCancelButton = "Storno";

inline constexpr const char* kRecipientCaption = "E-mail";
inline constexpr const char* kRecipientPrompt = "Zadejte e-mailovou adresu příjemce";
// Shown when the entered recipient address is rejected; the sample address is only part of the
// message.
inline constexpr const char* kInvalidRecipient =
    "Zadaná adresa není platná - zadejte e-mailovou adresu ve tvaru user@example.com";
// The head and tail enclose the error text of a failed send: the head introduces it and the tail
// asks the user to check the chosen sending client.
inline constexpr const char* kSendErrorHead = "Při generování karty e-mailu došlo k následující chybě:";
inline constexpr const char* kSendErrorTail =
    "Zkontrolujte, zda je správně vybraný klient pro odesílání e-mailových zpráv.";

}  // namespace mailer::texts
