// Which questions about a site the user is asked: its untrusted certificate, a permission, another program, more files.
#include "webkit/site_questions.h"

#include <giomm/appinfo.h>
#include <glibmm/main.h>

#include <memory>
#include <optional>
#include <utility>

#include "webkit/pages.h"
#include "webkit/policy.h"

namespace kivo {

namespace {

constexpr const char* kPagesOwnDownload = "the page asked for it by itself";

}  // namespace

SiteQuestions::SiteQuestions(WebKitWebView* view, Questions& questions, SiteDecisions& decisions, LoadState& load,
                             const UserLoad& user_load, Downloads& downloads)
    : view_(view),
      questions_(questions),
      decisions_(decisions),
      load_(load),
      user_load_(user_load),
      release_held_(sigc::mem_fun(downloads, &Downloads::ReleaseHeld)) {}

SiteQuestions::~SiteQuestions() { release_held_(view_, kPagesOwnDownload); }

// No holds while the program runs, Yes is the engine's to remember. A load the page made by
// itself, or a question due while another is open, fails at once.
void SiteQuestions::CertificateFailed(const std::string& uri, GTlsCertificate* certificate,
                                      GTlsCertificateFlags errors) {
  const std::string origin = OriginOf(uri);
  const std::string problem = "certificate of " + HostOf(uri) + " cannot be trusted: " + CertificateReason(errors);
  const std::string reason = "the " + problem;
  std::shared_ptr<GTlsCertificate> held(G_TLS_CERTIFICATE(g_object_ref(certificate)), g_object_unref);
  const std::string ended = "Cannot open " + uri + ": " + reason;
  // WebKitGTK 2.50 now and then tries the site again by itself while its question is open:
  // the question still decides.
  if (origin == certificate_asked_) return load_.EndedWith(ended);
  // The engine's network process may hear of a certificate the user allowed only after the
  // load that followed the answer has reached the site (WebKitGTK 2.50): that load is tried
  // again, once.
  if (decisions_.CertificateAllowed(uri) && !std::exchange(certificate_retried_, true)) {
    Glib::signal_idle().connect_once(sigc::bind(sigc::mem_fun(*this, &SiteQuestions::LoadSite), uri));
    return;
  }
  const bool asking =
      !decisions_.CertificateRefused(uri) &&
      questions_.AskFor(
          user_load_.Action(), "The " + problem + ". Someone may be pretending to be this site. Open it anyway?",
          MessageIcon::Warning, [this, uri, reason, held](Answer answer) {
            certificate_asked_.clear();
            if (answer != Answer::Yes) {
              decisions_.RefuseCertificate(uri);
              load_.Failed(uri, reason);
              return;
            }
            decisions_.AllowCertificate(held.get(), uri);
            certificate_retried_ = false;
            LoadSite(uri);
          });
  if (asking) {
    certificate_asked_ = origin;
    load_.EndedWith(ended);
  } else {
    load_.Failed(uri, reason);
  }
}

void SiteQuestions::LoadSite(const std::string& uri) { webkit_web_view_load_uri(view_, uri.c_str()); }

// Asked once per origin and kind while the program runs, and only while the page that asks is
// the one shown; anything else is refused. The origin is the page's own: the address the view
// names changes as soon as a new load is asked for, while the old page still runs.
void SiteQuestions::PermissionRequested(WebKitPermissionRequest* request) {
  const std::string asked = PermissionAsked(request);
  const std::string page = load_.PageShown();
  // The origin the answer is kept for, as the user knows it.
  const std::string site = SiteOf(page);
  if (asked.empty() || site.empty()) return Decide(request, false);
  if (const std::optional<bool> known = decisions_.Permission(page, asked)) return Decide(request, *known);
  std::shared_ptr<WebKitPermissionRequest> held(WEBKIT_PERMISSION_REQUEST(g_object_ref(request)), g_object_unref);
  const bool asking = questions_.Ask(
      "Let " + site + " " + asked + "?", MessageIcon::Warning,
      [this, held, page, asked, shown = load_.PagesShown()](Answer answer) {
        if (load_.PagesShown() != shown) return Decide(held.get(), false);
        decisions_.Answered(page, asked, answer == Answer::Yes);
        Decide(held.get(), answer == Answer::Yes);
      });
  if (!asking) Decide(request, false);
}

void SiteQuestions::OpenElsewhere(const std::string& uri, const std::string& scheme) {
  Glib::RefPtr<Gio::AppInfo> program = Gio::AppInfo::get_default_for_uri_scheme(scheme);
  if (!program) {
    load_.Say("No program on this computer opens " + uri);
    return;
  }
  questions_.AskFor(questions_.Action(), "Open " + uri + " with " + program->get_display_name() + "?",
                    MessageIcon::Information, [this, uri](Answer answer) {
                      if (answer != Answer::Yes) return;
                      try {
                        Gio::AppInfo::launch_default_for_uri(uri);
                      } catch (const Glib::Error& error) {
                        load_.Say("Could not open " + uri + ": " + error.what());
                      }
                    });
}

// One question for the whole burst: the downloads that come while it is open wait with the
// first, and those after the answer follow it. One the user cannot be asked about, because
// another question is open, is refused.
void SiteQuestions::FurtherDownload(Download& download) {
  const std::uint64_t action = questions_.Action();
  if (downloads_asked_for_ == action) {
    if (!downloads_allowed_) return download.Hold();
    if (!*downloads_allowed_) download.Refuse(kPagesOwnDownload);
    return;
  }
  std::string site = HostOf(load_.PageShown());
  if (site.empty()) site = HostOf(download.Address());
  downloads_asked_for_ = action;
  downloads_allowed_.reset();
  download.Hold();
  const bool asking = questions_.AskFor(
      action, "Let " + site + " download several files?", MessageIcon::Warning, [this, action](Answer answer) {
        const bool yes = answer == Answer::Yes;
        if (downloads_asked_for_ == action) downloads_allowed_ = yes;
        release_held_(view_, yes ? std::nullopt : std::optional<std::string>(kPagesOwnDownload));
      });
  if (!asking) {
    downloads_allowed_ = false;
    release_held_(view_, kPagesOwnDownload);
  }
}

}  // namespace kivo
