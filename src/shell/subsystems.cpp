/*
 * Builds one long-lived object that holds the report, options, help, viewer and copy services, and
 * ties it to the menus, the shell hooks and the cable link. A menu command runs a small function
 * that finds the object again through the computer, while hooks and link handlers keep a plain
 * reference to it. Copies started from the menu, resumed by a hook or asked for over the link all
 * work on the same copy context, so they share its state. The computer must keep the object for as
 * long as a hook or handler can fire, and the start-up directory must be known before installation
 * because several services are handed it on construction.
 */
#include "shell/subsystems.h"

#include "batch/batch_install.h"
#include "batch/batch_copy_context.h"
#include "report/report_file.h"
#include "commands/copy_front_end.h"
#include "commands/copy_runs.h"
#include "link/cable_link_view.h"
#include "link/file_transfer.h"
#include "commands/wildcopy_prompt.h"
#include "report/report_notice.h"
#include "report/report_text.h"
#include "viewer/view_target.h"
#include "commands/xport.h"
#include "viewer/viewer.h"
#include "install/installer.h"
#include "ui/help.h"
#include "ui/help_control.h"
#include "options/options_host.h"
#include "options/options_screen.h"
#include "shell/main_screen.h"
#include "ui/tables/handler_ids.h"
#include "windows/read_listing.h"
#include "windows/window_ops.h"
#include "ztree/ztree_install.h"

namespace crv::shell {
namespace {

using windows::Half;

// Options' calls into the link, the port driver, the windows and the report.
class ShellOptionsHost final : public options::OptionsHost {
 public:
  explicit ShellOptionsHost(Computer& c) : c_(c) {}

  bool take_control() override { return c_.peer->take_control(); }
  void clear_pending_operation() override {
    c_.shell.pending_operation = 0;
    c_.peer->send_pending(0);
  }
  void release_control() override { c_.peer->release_control(); }
  void leave_link() override { c_.peer->send_leave(); }
  void clear_seven_wire_used() override { c_.port.seven_wire_used = false; }
  void send_settings(const records::SettingsRecord& from) override {
    c_.peer->send_settings(from, 2);
  }

  // The port number comes from the caller, but the address comes from the computer's own settings.
  // The whole address field goes into the string, since the range constructor does not stop at a
  // NUL.
  bool select_port(uint8_t port) override {
    const std::string address(c_.settings.port_address.begin(), c_.settings.port_address.end());
    return c_.port.select_port(c_.host.ports, port, address);
  }
  void set_port_missing() override { c_.port.port_missing = true; }
  void program_uart(uint8_t baud_index) override { c_.port.program_uart(baud_index); }
  void set_chunk_size(const records::SettingsRecord& s) override {
    c_.port.set_chunk_size(s.parallel_mode != 0, s.turbo_copy != 0, s.baud_index);
  }

  // Puts an empty-listing marker in the first place of the right half and sets the right window
  // back to its initial state. It flags both the listing and the cursor as changed, whereas
  // right_window_to_remote leaves right_state alone and flags the listing only.
  void reset_right_window() override {
    windows::WindowModel& m = c_.window_model;
    m.listing.put_marker(Half::kRight, 0, windows::kNoListing);
    m.right_state = windows::kInitialRightState;
    m.right_current = false;
    m.load_window_state();
    mark_listing_pending();
  }
  void right_window_to_remote() override {
    windows::WindowModel& m = c_.window_model;
    m.listing.put_marker(Half::kRight, 0, windows::kNoListing);
    m.right_current = false;
    m.load_window_state();
    m.listing_changed = true;
  }
  void init_local_right_window() override { windows::init_local_right_window(c_.window_model); }
  void reset_both_cursors() override { windows::reset_both_cursors(c_.window_model); }
  void read_both_listings() override { windows::read_both_listings(c_.windows); }
  void mark_listing_pending() override {
    c_.window_model.listing_changed = true;
    c_.window_model.cursor_moved = true;
  }
  bool listing_pending() override { return c_.window_model.listing_changed; }
  // Both calls pass the same arguments; what sets them apart is sort_right_half, which is raised
  // in between so that the second call works on the right half.
  void sort_both_listings() override {
    windows::WindowModel& m = c_.window_model;
    windows::sort_listing(m, c_.settings.live);
    m.sort_right_half = true;
    windows::sort_listing(m, c_.settings.live);
  }

  // Goes through the hook because this object is built before install_subsystems assigns it; the
  // hook is looked up on each call, and an unset one is skipped.
  void report_start() override {
    if (c_.hooks.open_report) c_.hooks.open_report();
  }
  void report_stop() override {
    if (c_.hooks.close_report) c_.hooks.close_report();
  }

  void idle_poll() override { c_.peer->idle_poll(); }
  void show_options_help() override {
    if (c_.hooks.show_help) c_.hooks.show_help(ui::HelpSequence::kOptions);
  }

 private:
  Computer& c_;
};

// Members are built in the order they are declared, and several take references to earlier ones:
// options needs options_host, help needs hold, viewer needs help, hold and remote_view, and copy
// needs report. Moving a declaration above something it uses would hand out a reference to an
// object not yet built.
struct Subsystems {
  explicit Subsystems(Computer& c)
      : c_ref(c),
        notice(c.console, c.input, [&c] { draw_status_line(c); }),
        report(report::ReportServices{c.host.fs, c.host.process, c.host.clock,
                                     c.shell.startup_directory},
               c.settings, notice),
        options_host(c),
        options(options::OptionsServices{c.menus, c.console, c.input, c.settings, options_host,
                                         c.host.process, c.host.fs, c.shell.startup_directory}),
        hold(c.peer),
        remote_view(c.cable_link),
        help(c.console, c.input, hold),
        viewer(viewer::ViewerServices{c.console, c.input, c.menus, help, hold, c.host.fs,
                                     c.host.process, c.shell.startup_directory, c.transfer_buffer,
                                     &remote_view, [&c] { draw_status_line(c); }}) {
    // Views served to the other computer use the same transfer buffer that the viewer was given.
    link::serve_views(c.cable_link, c.host.fs, c.transfer_buffer);
  }

  // Kept as a member because the in-class initializer of copy cannot see the constructor's
  // parameter.
  Computer& c_ref;
  report::MessageLineReportNotice notice;
  report::ReportFile report;
  ShellOptionsHost options_host;
  options::OptionsScreen options;
  ui::FollowingControlHold<PeerLink> hold;
  link::CableViewLink remote_view;
  ui::HelpScreens help;
  viewer::Viewer viewer;
  batch::ComputerCopyContext copy{c_ref, report};
  // Empty until install_subsystems fills it and ztree. Being declared last, these two handles are
  // released first, while the options, report and copy objects handed to the batch code still
  // exist.
  std::shared_ptr<void> batch;
  std::shared_ptr<ztree::ZtreeScreen> ztree;
};

// The cast has no run-time check, so it holds only while c.subsystems owns a Subsystems object.
Subsystems& subsystems_of(Computer& c) { return *static_cast<Subsystems*>(c.subsystems.get()); }

bool run_options(Computer& c) { return subsystems_of(c).options.options_command(); }
// The target is worked out afresh on each command, from the window model and from whether the
// right window is local at that moment.
bool run_view(Computer& c) {
  return subsystems_of(c).viewer.view_command(
      viewer::view_target(c.window_model, c.right_window_local()));
}
bool run_show_report(Computer& c) { return subsystems_of(c).viewer.show_report_command(); }
bool run_help(Computer& c) { return subsystems_of(c).help.main_screen_help(); }
bool run_copy(Computer& c) { return commands::copy_command(subsystems_of(c).copy.ctx); }
bool run_wildcopy(Computer& c) { return commands::wildcopy_command(subsystems_of(c).copy.ctx); }

}  // namespace

void install_subsystems(Computer& c) {
  auto owned = std::make_shared<Subsystems>(c);
  Subsystems& s = *owned;
  // Ownership passes to the computer before anything is bound, so the object outlives this
  // function and the references captured below stay valid.
  c.subsystems = owned;
  s.batch = batch::install_batch(c, {s.options, s.options_host, s.report, &s.copy.ctx});
  c.menus.handlers.bind(ui::HandlerId::kMainCopy, computer_binding<&run_copy>(c));
  c.menus.handlers.bind(ui::HandlerId::kMainWildcopy, computer_binding<&run_wildcopy>(c));
  c.hooks.resume_copy = [&s](uint8_t) { return commands::resume_copy(s.copy.ctx); };
  // The other computer's copies: it sends files here, or asks this computer
  // to send from its left window.
  c.cable_link.handlers.files = [&s](link::CommandBlock& b) { link::receive_copy(s.copy.ctx, b); };
  c.cable_link.handlers.copy = [&s](const link::CopyRequest& r) {
    commands::handle_copy_request(s.copy.ctx, r.kind, r.spec1, r.spec2);
  };
  // Writes straight into the state of the shared copy context, where a copy using that context can
  // find it whichever way it was started.
  c.cable_link.handlers.set_copy_aborted = [&s](uint8_t v) { s.copy.ctx.state.copy_aborted = v; };
  c.menus.handlers.bind(ui::HandlerId::kMainOptions, computer_binding<&run_options>(c));
  c.menus.handlers.bind(ui::HandlerId::kMainView, computer_binding<&run_view>(c));
  c.menus.handlers.bind(ui::HandlerId::kMainShowReport, computer_binding<&run_show_report>(c));
  c.menus.handlers.bind(ui::HandlerId::kMainHelp, computer_binding<&run_help>(c));
  commands::install_xport(c, s.copy.ctx);
  // The other computer's Xport/Import: run on this computer's own files, or
  // served from its current directory.
  c.cable_link.handlers.path_file = [&s](const link::PathFileRequest& r) {
    commands::handle_path_file_request(s.copy.ctx, r.import, r.name);
  };
  c.cable_link.handlers.find_path_entry = [&s](std::string_view path) {
    return commands::serve_import_request(s.copy.ctx, path);
  };
  // The path is ignored: send_import_file gets only the copy context, the same one that
  // serve_import_request was given in the find step.
  c.cable_link.handlers.send_path_entry = [&s](std::string_view) {
    return commands::send_import_file(s.copy.ctx);
  };
  c.cable_link.handlers.path_entries_done = [&s](bool lost) {
    commands::end_import_serving(s.copy.ctx, lost);
  };
  install::install_remote_installer(c);
  c.hooks.show_help = [&s](ui::HelpSequence seq) { s.help.show_help(seq); };
  s.ztree = ztree::install_ztree(c);
  // The window paths are read when the report is opened, not when the hook is installed, so the
  // report gets the directories shown at that time.
  c.hooks.open_report = [&c, &s] {
    const windows::WindowModel& m = c.window_model;
    s.report.report_start(m.left_header.path(), m.right_header.path());
  };
  c.hooks.close_report = [&s] { s.report.report_stop(); };
  c.hooks.report_proceeded = [&s](uint8_t op) { s.report.report_proceeded(op); };
  // The setting is tested for each line, so switching the report on or off takes effect without
  // installing the hook again.
  c.hooks.write_report_line = [&c, &s](std::string_view line) {
    if (c.settings.live.generate_report) s.report.report_group(report::event_group(line, ""));
  };
}

}  // namespace crv::shell
