// The commands a view carries out on its page by itself: find, print, the text cursor.
#include "webkit/page_commands.h"

#include <glibmm/main.h>
#include <gtkmm/pagesetup.h>
#include <gtkmm/printsettings.h>
#include <gtkmm/printunixdialog.h>
#include <gtkmm/window.h>

#include <utility>

namespace kivo {

namespace {

constexpr guint32 kFindOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

// What the engine does itself as it lays out the pages, so the dialog offers it for every
// printer: the same as the engine's own print dialog offers.
const auto kEngineCapabilities = Gtk::PRINT_CAPABILITY_NUMBER_UP | Gtk::PRINT_CAPABILITY_NUMBER_UP_LAYOUT |
                                 Gtk::PRINT_CAPABILITY_PAGE_SET | Gtk::PRINT_CAPABILITY_REVERSE |
                                 Gtk::PRINT_CAPABILITY_COPIES | Gtk::PRINT_CAPABILITY_COLLATE |
                                 Gtk::PRINT_CAPABILITY_SCALE;

gboolean OnPrint(WebKitWebView*, WebKitPrintOperation*, Printer* printer) { return printer->WebView_Print(); }

void OnPrintFailed(WebKitPrintOperation* operation, GError* error, Printer* printer) {
  printer->Operation_Failed(operation, error);
}

void OnPrintFinished(WebKitPrintOperation* operation, Printer* printer) { printer->Operation_Finished(operation); }

// While a screen reader listens, a notebook page leaving its notebook is asked for its tab
// after the tab has gone, a toolkit critical (GTK 3.24.38), and every page of the print
// dialog leaves as the dialog is destroyed. With no tabs shown the page is not asked.
void HideTabs(GtkWidget* widget, gpointer) {
  if (GTK_IS_NOTEBOOK(widget)) gtk_notebook_set_show_tabs(GTK_NOTEBOOK(widget), FALSE);
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), HideTabs, nullptr);
}

}  // namespace

Finder::Finder(WebKitWebView* view, Questions& questions, std::function<void(const std::string&)> status)
    : controller_(WEBKIT_FIND_CONTROLLER(g_object_ref(webkit_web_view_get_find_controller(view)))),
      questions_(questions),
      status_(std::move(status)) {
  g_signal_connect(controller_, "counted-matches", G_CALLBACK(OnCountedMatches), this);
  g_signal_connect(controller_, "failed-to-find-text", G_CALLBACK(OnNotFound), this);
}

Finder::~Finder() {
  g_signal_handlers_disconnect_by_data(controller_, this);
  g_object_unref(controller_);
}

// One box at a time, with the browser's other questions: Ctrl+F again while it is open leaves
// it as it is.
void Finder::Find() {
  questions_.AskText("Find in page:", last_search_, [this](const std::string& text) { Search(text); });
}

void Finder::Search(const std::string& text) {
  if (text.empty()) return;
  last_search_ = text;
  told_ = false;
  webkit_find_controller_count_matches(controller_, text.c_str(), kFindOptions, G_MAXUINT);
  webkit_find_controller_search(controller_, text.c_str(), kFindOptions, G_MAXUINT);
}

void Finder::Next() {
  told_ = false;
  if (!last_search_.empty()) webkit_find_controller_search_next(controller_);
}

void Finder::Previous() {
  told_ = false;
  if (!last_search_.empty()) webkit_find_controller_search_previous(controller_);
}

// The engine says a search found nothing twice, as it counts and as it looks: the user hears
// it once.
void Finder::Tell(const std::string& text) {
  if (!std::exchange(told_, true)) status_(text);
}

void Finder::OnCountedMatches(WebKitFindController*, guint matches, Finder* self) {
  if (matches == 0) return OnNotFound(nullptr, self);
  self->Tell(std::to_string(matches) + (matches == 1 ? " match for " : " matches for ") + self->last_search_);
}

void Finder::OnNotFound(WebKitFindController*, Finder* self) { self->Tell(self->last_search_ + " not found"); }

Printer::Printer(WebKitWebView* view, std::function<Gtk::Window*()> parent, std::function<std::uint64_t()> action,
                 std::function<void(const std::string&)> status)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))),
      parent_(std::move(parent)),
      action_(std::move(action)),
      status_(std::move(status)),
      settings_(Gtk::PrintSettings::create()),
      page_setup_(Gtk::PageSetup::create()) {
  g_signal_connect(view_, "print", G_CALLBACK(OnPrint), this);
}

// The engine holds the prints it is still sending on its own; only their news stop here.
Printer::~Printer() {
  CloseDialog();
  for (const auto& [operation, sent] : sent_) {
    g_signal_handlers_disconnect_by_data(operation, this);
    g_object_unref(operation);
  }
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(view_);
}

void Printer::Print() {
  if (dialog_) return dialog_->present();
  ShowDialog();
}

// The engine's own handling (WebKitGTK 2.50) runs its dialog in a loop inside this signal, and
// shows one for every call, however many a page makes. The refusal is said once for each action.
bool Printer::WebView_Print() {
  const std::uint64_t action = action_();
  if (!dialog_ && shown_for_ != action) {
    ShowDialog();
  } else if (std::exchange(refused_for_, action) != action) {
    status_("The page asked to print again; it was refused.");
  }
  return true;
}

void Printer::ShowDialog() {
  shown_for_ = action_();
  Gtk::Window* parent = parent_();
  dialog_ = parent ? std::make_unique<Gtk::PrintUnixDialog>(*parent, "Print")
                   : std::make_unique<Gtk::PrintUnixDialog>("Print");
  dialog_->set_modal(true);
  dialog_->set_manual_capabilities(kEngineCapabilities);
  dialog_->set_embed_page_setup(true);
  dialog_->set_settings(settings_);
  dialog_->set_page_setup(page_setup_);
  response_ = dialog_->signal_response().connect(sigc::mem_fun(*this, &Printer::Dialog_Response));
  dialog_->show();
}

void Printer::Dialog_Response(int response) {
  if (response == Gtk::RESPONSE_OK) {
    settings_ = dialog_->get_settings();
    page_setup_ = dialog_->get_page_setup();
    Send();
  }
  CloseDialog();
}

// The dialog goes once the handler of its response has run to its end.
void Printer::CloseDialog() {
  if (!dialog_) return;
  response_.disconnect();
  dialog_->hide();
  HideTabs(GTK_WIDGET(dialog_->gobj()), nullptr);
  Glib::signal_idle().connect_once([closed = std::shared_ptr<Gtk::PrintUnixDialog>(std::move(dialog_))] {});
}

void Printer::Send() {
  WebKitPrintOperation* operation = webkit_print_operation_new(view_);
  webkit_print_operation_set_print_settings(operation, settings_->gobj());
  webkit_print_operation_set_page_setup(operation, page_setup_->gobj());
  g_signal_connect(operation, "failed", G_CALLBACK(OnPrintFailed), this);
  g_signal_connect(operation, "finished", G_CALLBACK(OnPrintFinished), this);
  sent_[operation] = {settings_->get_printer()};
  webkit_print_operation_print(operation);
}

void Printer::Operation_Failed(WebKitPrintOperation* operation, const GError* error) {
  sent_[operation].failed = true;
  status_(std::string("The page was not printed: ") + error->message);
}

void Printer::Operation_Finished(WebKitPrintOperation* operation) {
  const Sent& sent = sent_[operation];
  if (!sent.failed) status_("The page went to " + sent.printer + ".");
  sent_.erase(operation);
  g_signal_handlers_disconnect_by_data(operation, this);
  g_object_unref(operation);
}

PageCommands::PageCommands(WebKitWebView* view, Questions& questions, std::function<Gtk::Window*()> parent,
                           std::function<void(const std::string&)> announce,
                           std::function<void(const std::string&)> remark)
    : view_(view),
      announce_(announce),
      finder_(view, questions, std::move(announce)),
      printer_(view, std::move(parent), [&questions] { return questions.Action(); }, std::move(remark)) {}

void PageCommands::ToggleCaretBrowsing() {
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  const bool on = !webkit_settings_get_enable_caret_browsing(settings);
  webkit_settings_set_enable_caret_browsing(settings, on);
  announce_(on ? "Caret browsing on: the arrow keys move a text cursor through the page" : "Caret browsing off");
}

}  // namespace kivo
