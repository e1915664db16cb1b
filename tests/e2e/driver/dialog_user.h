#pragma once
// The user at the other side of an interactive call: before a scenario makes
// a call that opens the "Vilo Tool" dialog, it starts a user with the actions
// to perform (see tests/e2e/dialog/answer_dialog.sh), makes the call, which
// blocks until the dialog is answered, and then waits for the user.
// Snapshots of the dialog's widgets, taken by the "probe" actions, can be
// read afterwards, numbered from 1 in the order they were taken.

#include <glib.h>

#include <string>
#include <vector>

struct DialogUser {
  GPid pid = 0;
  bool started = false;
};

// `gtk_settings` are boolean toolkit settings ("gtk-alternative-button-order=1")
// that the dialog's process applies as it starts, as a desktop would.
DialogUser start_dialog_user(const std::vector<std::string>& actions,
                             const std::vector<std::string>& gtk_settings = {});
// True when the user performed every action.
bool finish_dialog_user(DialogUser& user);

// The text of snapshot `number`, empty when it was not taken.
std::string dialog_snapshot(int number);
// How many snapshots the last dialog's user took.
int dialog_snapshot_count();
// The line of a snapshot that describes the widget carrying `marker`
// (a label or tooltip, such as `tooltip="Smoothing the image"`), or "".
std::string widget_line(const std::string& snapshot, const std::string& marker);
// The snapshot without the geometry, which depends on fonts and theme.
std::string without_geometry(const std::string& snapshot);

// Tells the runner that the log must show a line containing `text` (one the
// plug-in writes, say), checked once GIMP has quit.
void expect_log_line(const std::string& text);
