// The screen reader's side of the accessibility bus, for the tests: it listens to what a screen
// reader listens to and reads what one reads of each object that gets the focus.
//
//   kivo-screen-reader -- COMMAND [ARG...]
//       runs COMMAND while it listens, as a screen reader user's desktop has one listening all
//       the time, and ends with COMMAND's exit status;
//   kivo-screen-reader --focus
//       writes "ready" once it listens, then a line for each object that gets the focus:
//       ROLE <tab> NAME <tab> WINDOW <tab> PATH, where the object is the page's document when
//       the focus lands on a web view, WINDOW the name of the window reached walking up from
//       it to the program, or empty when a step on the way is not its parent's child (a screen
//       reader calls such an object a zombie and cannot place it), and PATH the steps taken;
//       and for each window the desktop activates, which a screen reader names as it comes to
//       the front: "window:activate" <tab> NAME.
#include <atspi/atspi.h>
#include <glib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The events a screen reader registers for.
constexpr const char* kEvents[] = {"object:", "window:", "document:", "focus:"};

// Far deeper than any window's tree of controls.
constexpr int kMostSteps = 64;
// A web view holds its document a few objects down: the page's root, a scroll pane.
constexpr int kDocumentDepth = 4;

std::string NameOf(AtspiAccessible* object) {
  g_autofree char* name = atspi_accessible_get_name(object, nullptr);
  return name ? name : "";
}

std::string RoleOf(AtspiAccessible* object) {
  g_autofree char* role = atspi_accessible_get_role_name(object, nullptr);
  return role ? role : "";
}

// The page's document when `object` is a web view, else nothing: what a screen reader
// announces as the focus lands on the view. Holds a reference.
AtspiAccessible* DocumentIn(AtspiAccessible* object, int depth = 0) {
  if (atspi_accessible_get_role(object, nullptr) == ATSPI_ROLE_DOCUMENT_WEB) {
    return ATSPI_ACCESSIBLE(g_object_ref(object));
  }
  if (depth == kDocumentDepth) return nullptr;
  AtspiAccessible* found = nullptr;
  const int children = atspi_accessible_get_child_count(object, nullptr);
  for (int i = 0; i < children && !found; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr);
    if (!child) continue;
    found = DocumentIn(child, depth + 1);
    g_object_unref(child);
  }
  return found;
}

// The web engine names its page's objects by a well-known name of its page's process from the
// web view, and by the process's own name from the page: those are one object.
bool SameObject(AtspiAccessible* one, AtspiAccessible* other) {
  const AtspiObject* a = ATSPI_OBJECT(one);
  const AtspiObject* b = ATSPI_OBJECT(other);
  if (std::strcmp(a->path, b->path) != 0) return false;
  const char* a_name = a->app->bus_name;
  const char* b_name = b->app->bus_name;
  return std::strcmp(a_name, b_name) == 0 || a_name[0] != ':' || b_name[0] != ':';
}

// Walks up from `object` as a screen reader places it: each step must be its parent's child at
// the index it names. The name of the nearest window on the way, or empty; `path` tells each
// step and where the walk stopped.
std::string WindowOf(AtspiAccessible* object, std::string& path) {
  std::string window;
  AtspiAccessible* step = ATSPI_ACCESSIBLE(g_object_ref(object));
  for (int i = 0; i < kMostSteps; ++i) {
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(step, &error);
    if (error) {
      path += "(gone)";
      g_error_free(error);
      break;
    }
    path += RoleOf(step);
    if (role == ATSPI_ROLE_APPLICATION) {
      g_object_unref(step);
      return window;
    }
    if (window.empty() && (role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_DIALOG || role == ATSPI_ROLE_WINDOW)) {
      window = NameOf(step);
    }
    const int index = atspi_accessible_get_index_in_parent(step, &error);
    path += "#" + std::to_string(index) + " < ";
    AtspiAccessible* parent = error ? nullptr : atspi_accessible_get_parent(step, &error);
    if (error || !parent || index < 0) {
      path += parent ? "(not its child)" : "(no parent)";
      g_clear_error(&error);
      if (parent) g_object_unref(parent);
      break;
    }
    AtspiAccessible* child = atspi_accessible_get_child_at_index(parent, index, nullptr);
    const bool placed = child && SameObject(child, step);
    if (child) g_object_unref(child);
    g_object_unref(step);
    step = parent;
    if (!placed) {
      path += "(not its child)";
      break;
    }
  }
  g_object_unref(step);
  return "";
}

// Each object that gets the focus, as a screen reader announces it, and each window that
// comes to the front.
void Heard(AtspiEvent* event, void* report_focus) {
  if (report_focus && event->source && std::strcmp(event->type, "window:activate") == 0) {
    std::printf("window:activate\t%s\n", NameOf(event->source).c_str());
    std::fflush(stdout);
    return;
  }
  const bool focused = (std::strcmp(event->type, "object:state-changed:focused") == 0 && event->detail1 == 1) ||
                       std::strncmp(event->type, "focus:", 6) == 0;
  if (!event->source || !focused) return;
  // The web view takes in its page's objects without telling of new children: what was
  // remembered of it says nothing.
  atspi_accessible_clear_cache(event->source);
  AtspiAccessible* document = DocumentIn(event->source);
  AtspiAccessible* announced = document ? document : event->source;
  std::string path;
  const std::string window = WindowOf(announced, path);
  if (report_focus) {
    std::printf("%s\t%s\t%s\t%s\n", RoleOf(announced).c_str(), NameOf(announced).c_str(), window.c_str(),
                path.c_str());
    std::fflush(stdout);
  }
  if (document) g_object_unref(document);
}

void Listen(AtspiEventListener* listener) {
  for (const char* type : kEvents) {
    GError* error = nullptr;
    if (!atspi_event_listener_register(listener, type, &error)) {
      std::fprintf(stderr, "kivo-screen-reader: cannot listen to %s: %s\n", type, error->message);
      g_error_free(error);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool report_focus = argc == 2 && std::strcmp(argv[1], "--focus") == 0;
  const bool run_command = argc >= 3 && std::strcmp(argv[1], "--") == 0;
  if (!report_focus && !run_command) {
    std::fprintf(stderr, "usage: kivo-screen-reader --focus | -- COMMAND [ARG...]\n");
    return 2;
  }
  if (atspi_init() < 0) {
    std::fprintf(stderr, "kivo-screen-reader: no accessibility bus\n");
    return 1;
  }
  AtspiEventListener* listener =
      atspi_event_listener_new(Heard, report_focus ? reinterpret_cast<void*>(1) : nullptr, nullptr);
  Listen(listener);
  if (report_focus) {
    std::printf("ready\n");
    std::fflush(stdout);
    atspi_event_main();
    return 0;
  }

  GPid pid = 0;
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv + 2, nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                              G_SPAWN_CHILD_INHERITS_STDIN),
                     nullptr, nullptr, &pid, &error)) {
    std::fprintf(stderr, "kivo-screen-reader: cannot run %s: %s\n", argv[2], error->message);
    return 127;
  }
  int status = 0;
  g_child_watch_add(
      pid,
      [](GPid, int wait_status, void* result) {
        *static_cast<int*>(result) = wait_status;
        atspi_event_quit();
      },
      &status);
  atspi_event_main();
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
