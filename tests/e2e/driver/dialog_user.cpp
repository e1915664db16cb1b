/*
 * Runs a scripted user as a child process beside a call that blocks on a dialog, and reads back
 * what that user recorded. Starting clears the last dialog's files from the probe directory before
 * the script is spawned, and finishing collects the script's exit status. The snapshot readers
 * depend only on that directory and its numbering, so they describe the dialog started most
 * recently.
 */
#include "dialog_user.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::string probe_dir() {
  const char* dir = g_getenv("VILO_PROBE_DIR");
  return dir ? dir : "";
}

}  // namespace

DialogUser start_dialog_user(const std::vector<std::string>& actions,
                             const std::vector<std::string>& gtk_settings) {
  DialogUser user;
  const char* script = g_getenv("VILO_ANSWER_DIALOG");
  if (script == nullptr || probe_dir().empty()) {
    std::printf("  no dialog user: run under tests/e2e/dialog/run_dialog_scenario.sh\n");
    return user;
  }
  // Snapshots are numbered per plug-in process, that is per dialog.
  for (int n = 1;; ++n) {
    // Stops at the first number without a file: with snapshots 1 to 3 present it removes three and
    // ends on 4.
    if (std::remove((probe_dir() + "/snapshot-" + std::to_string(n) + ".txt").c_str()) != 0) break;
  }
  const std::string settings_path = probe_dir() + "/gtk-settings";
  std::remove(settings_path.c_str());
  if (!gtk_settings.empty()) {
    std::ofstream settings(settings_path);
    for (const std::string& setting : gtk_settings) settings << setting << "\n";
  }
  std::vector<gchar*> argv = {const_cast<gchar*>(script)};
  for (const std::string& action : actions) argv.push_back(const_cast<gchar*>(action.c_str()));
  argv.push_back(nullptr);
  GError* error = nullptr;
  // Without DO_NOT_REAP_CHILD GLib would reap the script itself, and waitpid in finish_dialog_user
  // could not get its exit status.
  user.started = g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                               nullptr, &user.pid, &error);
  if (!user.started) {
    std::printf("  cannot start the dialog user: %s\n", error->message);
    g_error_free(error);
  }
  return user;
}

bool finish_dialog_user(DialogUser& user) {
  if (!user.started) return false;
  int status = 0;
  const bool waited = waitpid(user.pid, &status, 0) == user.pid;
  g_spawn_close_pid(user.pid);
  // The child is reaped by now, so a second call returns false instead of waiting on a stale pid.
  user.started = false;
  return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string dialog_snapshot(int number) {
  std::ifstream file(probe_dir() + "/snapshot-" + std::to_string(number) + ".txt");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

int dialog_snapshot_count() {
  int count = 0;
  while (g_file_test((probe_dir() + "/snapshot-" + std::to_string(count + 1) + ".txt").c_str(),
                     G_FILE_TEST_EXISTS)) {
    ++count;
  }
  return count;
}

void expect_log_line(const std::string& text) {
  std::printf("expecting line: %s\n", text.c_str());
  std::fflush(stdout);
}

std::string widget_line(const std::string& snapshot, const std::string& marker) {
  std::istringstream lines(snapshot);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(marker) != std::string::npos) return line;
  }
  return "";
}

std::string without_geometry(const std::string& snapshot) {
  std::istringstream lines(snapshot);
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    // Cutting at the last " @" spares one inside an earlier label; with none, npos keeps the whole
    // line.
    const size_t at = line.rfind(" @");
    out += line.substr(0, at) + "\n";
  }
  return out;
}
