// The built-in pages, and the words for loads that end without a page of their own.
#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kivo {

// Serves the "kivo" scheme's pages from the program's resources, to the browser itself and to
// the built-in pages only.
void ServeBuiltInPage(WebKitURISchemeRequest* request, gpointer);

// Whether going to `uri` in the view is a web page's way to a built-in page: only the
// browser's own commands and the built-in pages themselves open those. The view names the
// address the browser asked for as soon as it asks, and the page shown while a page asks.
bool KeptFromWebPages(WebKitWebView* view, const std::string& uri);
// What the status line says when a page asked for an address it may not open.
std::string AskedForClosedAddress(const std::string& uri);

// Why a load or a download failed when the engine's network process ended under it.
inline constexpr const char* kNetworkStopped = "the browser's network service stopped";
// The network process was ended for its memory, as a page's process is for its own.
inline constexpr const char* kLoadingOutOfMemory = "Loading used too much memory and was stopped. Press Refresh.";

// How a load the engine reports as failed really ended.
enum class FailedLoad {
  Failed,          // a failure the user is told about
  Cancelled,       // a newer load or Stop replaced it
  LetGo,           // let go for a decision of the view's: a download, or a page of ours instead
  TakenOver,       // the engine's own viewer shows it (sound and video files)
};
FailedLoad KindOfFailure(const GError* error);

// A load failure in plain words, for the status line and the error page; the engine's own
// words for a failure the browser has none for.
std::string FailureReason(const GError* error);
// The browser's own words for the failure, if it has any.
std::optional<std::string> KnownFailure(const GError* error);
// What is wrong with a certificate, in plain words.
std::string CertificateReason(GTlsCertificateFlags errors);

// Valid UTF-8 of at most about `limit` characters: a longer text keeps its start and its end
// around an ellipsis, so that both the site and the end of a long address stay readable.
std::string Readable(const std::string& text, std::size_t limit);

// How much of a text a page hands the browser (a dialog's message, a prompt's default) is
// shown: more than any real message needs, little enough for a dialog to lay out at once.
inline constexpr std::size_t kPageTextCharacters = 2000;
inline constexpr std::size_t kPageTextLines = 32;

// The start of `text` as valid UTF-8, at most `characters` characters on at most `lines`
// lines, with an ellipsis where it was cut. Only the part kept is read, however long the text.
std::string Cut(std::string_view text, std::size_t characters = kPageTextCharacters,
                std::size_t lines = kPageTextLines);

// The built-in error page for an address that could not be opened.
std::string ErrorPage(const std::string& address, const std::string& reason);
// The built-in player for a sound or video file the engine plays only in a media element.
std::string PlayerPage(const std::string& address, bool video);

}  // namespace kivo
