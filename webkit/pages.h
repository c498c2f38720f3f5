#pragma once

// The built-in pages and the words the adaptor uses for loads that end without a page of
// their own.
#include <webkit2/webkit2.h>

#include <string>

namespace kivo {

// Serves the "kivo" scheme's pages from the program's resources.
void ServeBuiltInPage(WebKitURISchemeRequest* request, gpointer);

// How a load the engine reports as failed really ended.
enum class FailedLoad {
  Failed,          // a failure the user is told about
  Cancelled,       // a newer load or Stop replaced it
  LetGo,           // let go for a decision of the view's: a download, or a page of ours instead
  TakenOver,       // the engine's own viewer shows it (sound and video files)
};
FailedLoad KindOfFailure(const GError* error);

// A load failure in plain words, for the status line and the error page.
std::string FailureReason(const GError* error);
// What is wrong with a certificate, in plain words.
std::string CertificateReason(GTlsCertificateFlags errors);

// Valid UTF-8 of at most about `limit` characters: a longer text keeps its start and its end
// around an ellipsis, so that both the site and the end of a long address stay readable.
std::string Readable(const std::string& text, std::size_t limit);

// The built-in error page for an address that could not be opened.
std::string ErrorPage(const std::string& address, const std::string& reason);
// The built-in player for a sound or video file the engine plays only in a media element.
std::string PlayerPage(const std::string& address, bool video);

}  // namespace kivo
