// Our own declarations of the CLAP 1.1.1 binary interface: only the structures, constants and
// identifiers this module exchanges with a host. Layouts are natural C layouts (no packing), the
// same on 64-bit Linux and 64-bit Windows; the static_asserts at the end pin every size and offset
// a host relies on, so a wrong member type or order fails the build rather than a host.
//
// Function-pointer members use the platform's default C calling convention, which is the only
// one x64 has; nothing here may be built with a switch that changes the default convention.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Parameter, port and timer ids share this 32-bit type; clapabi::kInvalidId, its largest value,
// stands for no id.
typedef uint32_t clap_id;

// Twelve bytes with 4-byte alignment. In the structs that begin with it, the first pointer
// therefore starts at offset 16, after 4 bytes of padding.
struct clap_version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};
typedef clap_version clap_version_t;

// ---- entry and factory --------------------------------------------------------------------

struct clap_plugin_entry {
    // The member bears the name of its own type, so it is declared through the _t typedef; the
    // plain struct name would change its meaning inside this struct.
    clap_version_t clap_version;
    // False means the module could not be set up, and the host must then not use its factories.
    bool (*init)(const char* plugin_path);
    void (*deinit)();
    // The result is untyped because the id decides which table it points to; the caller casts it
    // to the struct that belongs to that id, and null means the id is not offered.
    const void* (*get_factory)(const char* factory_id);
};
typedef clap_plugin_entry clap_plugin_entry_t;

// Plain pointers with no ownership: whoever fills the struct must keep the texts and the feature
// list alive for as long as a host may read them.
struct clap_plugin_descriptor {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;  // ends with a null entry
};
typedef clap_plugin_descriptor clap_plugin_descriptor_t;

// Declared ahead because the factory and plug-in tables take pointers to these structs before
// their members are defined.
struct clap_host;
struct clap_plugin;
struct clap_process;

struct clap_plugin_factory {
    uint32_t (*get_plugin_count)(const clap_plugin_factory* factory);
    // Indices run from 0 to get_plugin_count() - 1; null answers an index outside that range.
    const clap_plugin_descriptor_t* (*get_plugin_descriptor)(const clap_plugin_factory* factory,
                                                             uint32_t index);
    // The plug-in returned belongs to the host, which gives it back through clap_plugin::destroy.
    // Null means nothing was created.
    const clap_plugin* (*create_plugin)(const clap_plugin_factory* factory, const clap_host* host,
                                        const char* plugin_id);
};
typedef clap_plugin_factory clap_plugin_factory_t;

// ---- host and plug-in objects -------------------------------------------------------------

struct clap_host {
    clap_version_t clap_version;
    // The host's own data. The plug-in leaves it alone and passes the whole clap_host pointer back
    // with each call, which is how the host finds its object again.
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Works like the plug-in's own get_extension, in the other direction: the host returns one of
    // the clap_host_* tables for a known id and null for one it does not support, so the result
    // needs a check before use.
    const void* (*get_extension)(const clap_host* host, const char* extension_id);
    void (*request_restart)(const clap_host* host);
    void (*request_process)(const clap_host* host);
    // Asks for a later clap_plugin::on_main_thread call. It is the way for work noticed on another
    // thread to reach the main thread.
    void (*request_callback)(const clap_host* host);
};
typedef clap_host clap_host_t;

// The host holds only this table and passes its address as the first argument of each call. Member
// order is part of the binary interface: functions are found by offset, so inserting or swapping
// members would make a host call the wrong one.
struct clap_plugin {
    const clap_plugin_descriptor_t* desc;
    // The plug-in's own pointer, which the host does not interpret; the callbacks get from the C
    // struct to their C++ instance through it.
    void* plugin_data;
    // Comes after create_plugin and before the other calls. On false the host still has to call
    // destroy.
    bool (*init)(const clap_plugin* plugin);
    void (*destroy)(const clap_plugin* plugin);
    // The block size passed to process stays between min_frames_count and max_frames_count until
    // deactivate, so buffers can be allocated here for the largest block.
    bool (*activate)(const clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                     uint32_t max_frames_count);
    void (*deactivate)(const clap_plugin* plugin);
    bool (*start_processing)(const clap_plugin* plugin);
    void (*stop_processing)(const clap_plugin* plugin);
    void (*reset)(const clap_plugin* plugin);
    // Returns one of the clapabi::kProcess values.
    int32_t (*process)(const clap_plugin* plugin, const clap_process* process);
    const void* (*get_extension)(const clap_plugin* plugin, const char* id);
    void (*on_main_thread)(const clap_plugin* plugin);
};
typedef clap_plugin clap_plugin_t;

// ---- processing and events ----------------------------------------------------------------

struct clap_event_header {
    // Bytes of the whole event, header included, so that a reader can copy or skip an event whose
    // type it does not know. For a parameter value that is 56, not 16.
    uint32_t size;
    // Offset in frames from the start of the current block, not a running clock.
    uint32_t time;
    // The type numbers have a meaning only within their space. Check this against
    // kCoreEventSpaceId before comparing type, or another space's event may be taken for a core
    // one.
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};
typedef clap_event_header clap_event_header_t;

// The header must stay first: lists carry events as header pointers, and a reader casts to this
// struct once space and type match.
struct clap_event_param_value {
    clap_event_header_t header;
    clap_id param_id;
    // The pointer the plug-in gave for this parameter in clap_param_info, handed back to save a
    // lookup by id. It may be null, so param_id has to be enough on its own.
    void* cookie;
    // Together with port, channel and key this narrows the change to certain notes; -1 in a field
    // matches all values, so a change to the whole parameter has -1 in all four.
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
};
typedef clap_event_param_value clap_event_param_value_t;

// Marks where the user takes hold of a control or lets go of it. Both ends use this struct, and
// header.type tells them apart: 7 for begin, 8 for end.
struct clap_event_param_gesture {
    clap_event_header_t header;
    clap_id param_id;
};
typedef clap_event_param_gesture clap_event_param_gesture_t;

struct clap_event_midi {
    clap_event_header_t header;
    uint16_t port_index;
    // One short MIDI message, status byte first; longer messages such as SysEx do not fit in this
    // event.
    uint8_t data[3];
};
typedef clap_event_midi clap_event_midi_t;

// Left incomplete on purpose of use: clap_process only carries a pointer to it, so its layout is
// not needed, and reading a member would not compile.
struct clap_event_transport;

// A read-only list that the host implements: size gives the count and get takes an index below it.
// The events come sorted by time, and their storage stays with the host.
struct clap_input_events {
    void* ctx;
    uint32_t (*size)(const clap_input_events* list);
    const clap_event_header_t* (*get)(const clap_input_events* list, uint32_t index);
};
typedef clap_input_events clap_input_events_t;

struct clap_output_events {
    void* ctx;
    // The list copies the event, so a local variable may be passed. False means it was not taken,
    // for example because the list is full, and the sender has to keep it if it matters.
    bool (*try_push)(const clap_output_events* list, const clap_event_header_t* event);
};
typedef clap_output_events clap_output_events_t;

// One port's audio, as an array of channel pointers that each lead to frames_count samples. Only
// one of data32 and data64 is normally set, depending on the sample format in use.
struct clap_audio_buffer {
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // Bit n set says that channel n holds one value for the whole block; 0b10 marks the second
    // channel. It is a hint, and the samples must still be filled in.
    uint64_t constant_mask;
};
typedef clap_audio_buffer clap_audio_buffer_t;

struct clap_process {
    // A running sample counter, or -1 when the host has none, hence the signed type.
    int64_t steady_time;
    uint32_t frames_count;
    // Null when the host runs without a transport.
    const clap_event_transport* transport;
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    // Counts ports, that is entries in audio_inputs, not channels: one stereo input gives 1 here
    // and a channel_count of 2 in its buffer.
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    // The table is const but still accepts events, since try_push works on what ctx points to.
    const clap_output_events_t* out_events;
};
typedef clap_process clap_process_t;

// ---- plug-in extensions -------------------------------------------------------------------

struct clap_param_info {
    // Names the parameter in events and calls. It is separate from the index used to enumerate
    // parameters, and must stay the same across versions because hosts store it with automation.
    clap_id id;
    uint32_t flags;
    void* cookie;
    // The text lies inside the struct and is copied into it, so it holds at most 255 bytes and a
    // terminating zero.
    char name[256];
    char module[1024];
    double min_value;
    double max_value;
    double default_value;
};
typedef clap_param_info clap_param_info_t;

// The host walks the indices through get_info, then uses the ids found there for the other calls.
struct clap_plugin_params {
    uint32_t (*count)(const clap_plugin_t* plugin);
    bool (*get_info)(const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* info);
    bool (*get_value)(const clap_plugin_t* plugin, clap_id param_id, double* value);
    // Writes into the caller's buffer, where size counts bytes including the terminating zero.
    bool (*value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value,
                          char* display, uint32_t size);
    bool (*text_to_value)(const clap_plugin_t* plugin, clap_id param_id, const char* display,
                          double* value);
    // Exchanges parameter events while process is not being called, so that edits still get
    // through on an inactive plug-in.
    void (*flush)(const clap_plugin_t* plugin, const clap_input_events_t* in,
                  const clap_output_events_t* out);
};
typedef clap_plugin_params clap_plugin_params_t;

struct clap_istream {
    void* ctx;
    // Returns the bytes read, 0 at the end of the stream or -1 on an error. A stream may hand over
    // less than was asked for, so a reader has to loop: a request for 100 bytes may come back as
    // 60 and then 40.
    int64_t (*read)(const clap_istream* stream, void* buffer, uint64_t size);
};
typedef clap_istream clap_istream_t;

struct clap_ostream {
    void* ctx;
    // May likewise accept only part of the buffer, so the writer goes on from the returned count
    // until all is written; -1 is an error.
    int64_t (*write)(const clap_ostream* stream, const void* buffer, uint64_t size);
};
typedef clap_ostream clap_ostream_t;

struct clap_plugin_state {
    bool (*save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);
    bool (*load)(const clap_plugin_t* plugin, const clap_istream_t* stream);
};
typedef clap_plugin_state clap_plugin_state_t;

struct clap_audio_port_info {
    clap_id id;
    char name[256];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    // Id of the port in the other direction that may share this port's buffer, or kInvalidId when
    // there is none.
    clap_id in_place_pair;
};
typedef clap_audio_port_info clap_audio_port_info_t;

struct clap_plugin_audio_ports {
    // Inputs and outputs are numbered separately, each from 0, so an index means nothing without
    // is_input.
    uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input,
                clap_audio_port_info_t* info);
};
typedef clap_plugin_audio_ports clap_plugin_audio_ports_t;

// ---- host extensions ----------------------------------------------------------------------

struct clap_host_params {
    // Takes kParamRescan bits and makes the host read again what they name; without it the host
    // may go on showing old values.
    void (*rescan)(const clap_host_t* host, uint32_t flags);
    void (*clear)(const clap_host_t* host, clap_id param_id, uint32_t flags);
    // Asks the host for a clap_plugin_params::flush, or a process call in its place, so that
    // waiting edits are collected.
    void (*request_flush)(const clap_host_t* host);
};
typedef clap_host_params clap_host_params_t;

// ---- the editor: gui, timer support, posix fd support -------------------------------------

// The X window id is an unsigned long: 8 bytes on Linux, 4 on Windows; the union is 8 either way.
struct clap_window {
    // Compared by content, and decides which union member is valid: "x11" means x11, "win32" means
    // win32.
    const char* api;
    union {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};
typedef clap_window clap_window_t;

// The two ratio numbers count only when preserve_aspect_ratio is set; 16 and 9 would keep the
// editor at 16:9.
struct clap_gui_resize_hints {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};
typedef clap_gui_resize_hints clap_gui_resize_hints_t;

struct clap_plugin_gui {
    bool (*is_api_supported)(const clap_plugin_t* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api)(const clap_plugin_t* plugin, const char** api, bool* is_floating);
    // Opens the editor's resources and is paired with destroy. Size, parent and visibility calls
    // belong between the two.
    bool (*create)(const clap_plugin_t* plugin, const char* api, bool is_floating);
    void (*destroy)(const clap_plugin_t* plugin);
    bool (*set_scale)(const clap_plugin_t* plugin, double scale);
    bool (*get_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize)(const clap_plugin_t* plugin);
    bool (*get_resize_hints)(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    // Width and height go both ways: the host puts in the size it would like and reads back the
    // nearest one the editor can take, before it calls set_size.
    bool (*adjust_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size)(const clap_plugin_t* plugin, uint32_t width, uint32_t height);
    // For an embedded editor; set_transient is its counterpart for a floating one, which only
    // stays above the given window.
    bool (*set_parent)(const clap_plugin_t* plugin, const clap_window_t* window);
    bool (*set_transient)(const clap_plugin_t* plugin, const clap_window_t* window);
    void (*suggest_title)(const clap_plugin_t* plugin, const char* title);
    bool (*show)(const clap_plugin_t* plugin);
    bool (*hide)(const clap_plugin_t* plugin);
};
typedef clap_plugin_gui clap_plugin_gui_t;

struct clap_host_gui {
    void (*resize_hints_changed)(const clap_host_t* host);
    // True means the host accepted the request, which it may still carry out later.
    bool (*request_resize)(const clap_host_t* host, uint32_t width, uint32_t height);
    bool (*request_show)(const clap_host_t* host);
    bool (*request_hide)(const clap_host_t* host);
    // With was_destroyed true the window is already gone, and the host follows with
    // clap_plugin_gui::destroy to acknowledge it.
    void (*closed)(const clap_host_t* host, bool was_destroyed);
};
typedef clap_host_gui clap_host_gui_t;

struct clap_plugin_timer_support {
    // Timer ids are chosen by the host, so a plug-in with several timers compares this one with
    // those register_timer gave it.
    void (*on_timer)(const clap_plugin_t* plugin, clap_id timer_id);
};
typedef clap_plugin_timer_support clap_plugin_timer_support_t;

struct clap_host_timer_support {
    // The id is written through timer_id only on success; keep it, as unregister_timer needs it.
    bool (*register_timer)(const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer)(const clap_host_t* host, clap_id timer_id);
};
typedef clap_host_timer_support clap_host_timer_support_t;

struct clap_plugin_posix_fd_support {
    // flags says what the descriptor is ready for, in kFd bits, and more than one may be set.
    void (*on_fd)(const clap_plugin_t* plugin, int fd, uint32_t flags);
};
typedef clap_plugin_posix_fd_support clap_plugin_posix_fd_support_t;

struct clap_host_posix_fd_support {
    bool (*register_fd)(const clap_host_t* host, int fd, uint32_t flags);
    // Replaces the watched kFd bits, for instance to add kFdWrite only while output is waiting; an
    // idle descriptor is nearly always writable and would otherwise keep waking the plug-in.
    bool (*modify_fd)(const clap_host_t* host, int fd, uint32_t flags);
    bool (*unregister_fd)(const clap_host_t* host, int fd);
};
typedef clap_host_posix_fd_support clap_host_posix_fd_support_t;

} // extern "C"

namespace clapabi {

constexpr clap_version_t kVersion{1, 1, 1};
constexpr clap_id kInvalidId = 0xFFFFFFFFu;
// Sizes of the fixed text arrays above: 256 for the name fields, 1024 for clap_param_info::module.
constexpr uint32_t kNameSize = 256;
constexpr uint32_t kPathSize = 1024;

// Identifiers, compared by content: each side has its own copy.
constexpr const char* kPluginFactoryId = "clap.plugin-factory";
constexpr const char* kExtParams = "clap.params";
constexpr const char* kExtState = "clap.state";
constexpr const char* kExtAudioPorts = "clap.audio-ports";
constexpr const char* kExtGui = "clap.gui";
constexpr const char* kExtTimerSupport = "clap.timer-support";
constexpr const char* kExtPosixFdSupport = "clap.posix-fd-support";
constexpr const char* kWindowApiX11 = "x11";
constexpr const char* kWindowApiWin32 = "win32";
constexpr const char* kPortStereo = "stereo";

// Process results.
constexpr int32_t kProcessError = 0;
// Asks the host to keep calling process.
constexpr int32_t kProcessContinue = 1;

// Events.
constexpr uint16_t kCoreEventSpaceId = 0;
// These numbers go into clap_event_header::type and are part of the interface, so they cannot be
// renumbered.
constexpr uint16_t kEventParamValue = 5;
constexpr uint16_t kEventParamGestureBegin = 7;
constexpr uint16_t kEventParamGestureEnd = 8;
constexpr uint16_t kEventMidi = 10;
constexpr uint32_t kEventIsLive = 0x1;
// Event flags are single bits and combine: live and not recorded is 0x1 | 0x2 = 0x3.
constexpr uint32_t kEventDontRecord = 0x2;

// Parameter info flags.
constexpr uint32_t kParamIsStepped = 0x1;
constexpr uint32_t kParamIsReadonly = 0x8;
constexpr uint32_t kParamIsBypass = 0x10;
// Bits combine here too: an automatable bypass switch with whole steps is 0x20 | 0x10 | 0x1 =
// 0x31.
constexpr uint32_t kParamIsAutomatable = 0x20;

// Host parameter rescan flags.
constexpr uint32_t kParamRescanValues = 0x1;
constexpr uint32_t kParamRescanText = 0x2;

// Audio port flags.
constexpr uint32_t kAudioPortIsMain = 0x1;

// POSIX fd interest and readiness.
constexpr uint32_t kFdRead = 0x1;
constexpr uint32_t kFdWrite = 0x2;
constexpr uint32_t kFdError = 0x4;

} // namespace clapabi

// The layouts hosts were built against.
#define HOLLOWAVE_CLAP_LAYOUT(type, bytes, alignment) \
    static_assert(sizeof(type) == (bytes), #type " size"); \
    static_assert(alignof(type) == (alignment), #type " alignment")
// First members need no check, since they sit at offset 0 in a standard-layout struct. A failure
// names the place, as in "clap_process_t.transport offset".
#define HOLLOWAVE_CLAP_OFFSET(type, member, at) \
    static_assert(offsetof(type, member) == (at), #type "." #member " offset")

HOLLOWAVE_CLAP_LAYOUT(clap_version_t, 12, 4);
HOLLOWAVE_CLAP_OFFSET(clap_version_t, revision, 8);

// 12 bytes of version, 4 of padding and three 8-byte pointers: 16 + 24 = 40.
HOLLOWAVE_CLAP_LAYOUT(clap_plugin_entry_t, 40, 8);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_entry_t, init, 16);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_entry_t, deinit, 24);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_entry_t, get_factory, 32);

HOLLOWAVE_CLAP_LAYOUT(clap_plugin_factory_t, 24, 8);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_factory_t, get_plugin_descriptor, 8);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_factory_t, create_plugin, 16);

// Nine pointers follow the padded version: 16 + 9 * 8 = 88.
HOLLOWAVE_CLAP_LAYOUT(clap_plugin_descriptor_t, 88, 8);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_descriptor_t, id, 16);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_descriptor_t, name, 24);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_descriptor_t, vendor, 32);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_descriptor_t, url, 40);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_descriptor_t, manual_url, 48);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_descriptor_t, support_url, 56);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_descriptor_t, version, 64);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_descriptor_t, description, 72);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_descriptor_t, features, 80);

HOLLOWAVE_CLAP_LAYOUT(clap_host_t, 88, 8);
HOLLOWAVE_CLAP_OFFSET(clap_host_t, host_data, 16);
HOLLOWAVE_CLAP_OFFSET(clap_host_t, name, 24);
HOLLOWAVE_CLAP_OFFSET(clap_host_t, vendor, 32);
HOLLOWAVE_CLAP_OFFSET(clap_host_t, url, 40);
HOLLOWAVE_CLAP_OFFSET(clap_host_t, version, 48);
HOLLOWAVE_CLAP_OFFSET(clap_host_t, get_extension, 56);
HOLLOWAVE_CLAP_OFFSET(clap_host_t, request_restart, 64);
HOLLOWAVE_CLAP_OFFSET(clap_host_t, request_process, 72);
HOLLOWAVE_CLAP_OFFSET(clap_host_t, request_callback, 80);

HOLLOWAVE_CLAP_LAYOUT(clap_plugin_t, 96, 8);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_t, plugin_data, 8);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_t, init, 16);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_t, destroy, 24);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_t, activate, 32);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_t, deactivate, 40);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_t, start_processing, 48);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_t, stop_processing, 56);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_t, reset, 64);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_t, process, 72);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_t, get_extension, 80);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_t, on_main_thread, 88);

// frames_count ends at 12, so 4 bytes of padding bring transport to 16; the two counts share the 8
// bytes from 40 to 48.
HOLLOWAVE_CLAP_LAYOUT(clap_process_t, 64, 8);
HOLLOWAVE_CLAP_OFFSET(clap_process_t, frames_count, 8);
HOLLOWAVE_CLAP_OFFSET(clap_process_t, transport, 16);
HOLLOWAVE_CLAP_OFFSET(clap_process_t, audio_inputs, 24);
HOLLOWAVE_CLAP_OFFSET(clap_process_t, audio_outputs, 32);
HOLLOWAVE_CLAP_OFFSET(clap_process_t, audio_inputs_count, 40);
HOLLOWAVE_CLAP_OFFSET(clap_process_t, audio_outputs_count, 44);
HOLLOWAVE_CLAP_OFFSET(clap_process_t, in_events, 48);
HOLLOWAVE_CLAP_OFFSET(clap_process_t, out_events, 56);

HOLLOWAVE_CLAP_LAYOUT(clap_audio_buffer_t, 32, 8);
HOLLOWAVE_CLAP_OFFSET(clap_audio_buffer_t, data64, 8);
HOLLOWAVE_CLAP_OFFSET(clap_audio_buffer_t, channel_count, 16);
HOLLOWAVE_CLAP_OFFSET(clap_audio_buffer_t, latency, 20);
HOLLOWAVE_CLAP_OFFSET(clap_audio_buffer_t, constant_mask, 24);

HOLLOWAVE_CLAP_LAYOUT(clap_event_header_t, 16, 4);
HOLLOWAVE_CLAP_OFFSET(clap_event_header_t, time, 4);
HOLLOWAVE_CLAP_OFFSET(clap_event_header_t, space_id, 8);
HOLLOWAVE_CLAP_OFFSET(clap_event_header_t, type, 10);
HOLLOWAVE_CLAP_OFFSET(clap_event_header_t, flags, 12);

// Two gaps: param_id ends at 20 and cookie starts at 24; key ends at 42 and value starts at 48, as
// both need 8-byte alignment.
HOLLOWAVE_CLAP_LAYOUT(clap_event_param_value_t, 56, 8);
HOLLOWAVE_CLAP_OFFSET(clap_event_param_value_t, param_id, 16);
HOLLOWAVE_CLAP_OFFSET(clap_event_param_value_t, cookie, 24);
HOLLOWAVE_CLAP_OFFSET(clap_event_param_value_t, note_id, 32);
HOLLOWAVE_CLAP_OFFSET(clap_event_param_value_t, port_index, 36);
HOLLOWAVE_CLAP_OFFSET(clap_event_param_value_t, channel, 38);
HOLLOWAVE_CLAP_OFFSET(clap_event_param_value_t, key, 40);
HOLLOWAVE_CLAP_OFFSET(clap_event_param_value_t, value, 48);

HOLLOWAVE_CLAP_LAYOUT(clap_event_param_gesture_t, 20, 4);
HOLLOWAVE_CLAP_OFFSET(clap_event_param_gesture_t, param_id, 16);

// The data ends at 21, and the 4-byte alignment of the header rounds the size up to 24.
HOLLOWAVE_CLAP_LAYOUT(clap_event_midi_t, 24, 4);
HOLLOWAVE_CLAP_OFFSET(clap_event_midi_t, port_index, 16);
HOLLOWAVE_CLAP_OFFSET(clap_event_midi_t, data, 18);

HOLLOWAVE_CLAP_LAYOUT(clap_input_events_t, 24, 8);
HOLLOWAVE_CLAP_OFFSET(clap_input_events_t, size, 8);
HOLLOWAVE_CLAP_OFFSET(clap_input_events_t, get, 16);
HOLLOWAVE_CLAP_LAYOUT(clap_output_events_t, 16, 8);
HOLLOWAVE_CLAP_OFFSET(clap_output_events_t, try_push, 8);

// The texts set the later offsets: 16 + 256 = 272 for module, 272 + 1024 = 1296 for min_value.
HOLLOWAVE_CLAP_LAYOUT(clap_param_info_t, 1320, 8);
HOLLOWAVE_CLAP_OFFSET(clap_param_info_t, flags, 4);
HOLLOWAVE_CLAP_OFFSET(clap_param_info_t, cookie, 8);
HOLLOWAVE_CLAP_OFFSET(clap_param_info_t, name, 16);
HOLLOWAVE_CLAP_OFFSET(clap_param_info_t, module, 272);
HOLLOWAVE_CLAP_OFFSET(clap_param_info_t, min_value, 1296);
HOLLOWAVE_CLAP_OFFSET(clap_param_info_t, max_value, 1304);
HOLLOWAVE_CLAP_OFFSET(clap_param_info_t, default_value, 1312);

HOLLOWAVE_CLAP_LAYOUT(clap_plugin_params_t, 48, 8);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_params_t, get_info, 8);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_params_t, get_value, 16);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_params_t, value_to_text, 24);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_params_t, text_to_value, 32);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_params_t, flush, 40);

HOLLOWAVE_CLAP_LAYOUT(clap_istream_t, 16, 8);
HOLLOWAVE_CLAP_OFFSET(clap_istream_t, read, 8);
HOLLOWAVE_CLAP_LAYOUT(clap_ostream_t, 16, 8);
HOLLOWAVE_CLAP_OFFSET(clap_ostream_t, write, 8);
HOLLOWAVE_CLAP_LAYOUT(clap_plugin_state_t, 16, 8);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_state_t, load, 8);

// name follows the 4-byte id directly and ends at 260. Padding before port_type and after
// in_place_pair brings the size to 288.
HOLLOWAVE_CLAP_LAYOUT(clap_audio_port_info_t, 288, 8);
HOLLOWAVE_CLAP_OFFSET(clap_audio_port_info_t, name, 4);
HOLLOWAVE_CLAP_OFFSET(clap_audio_port_info_t, flags, 260);
HOLLOWAVE_CLAP_OFFSET(clap_audio_port_info_t, channel_count, 264);
HOLLOWAVE_CLAP_OFFSET(clap_audio_port_info_t, port_type, 272);
HOLLOWAVE_CLAP_OFFSET(clap_audio_port_info_t, in_place_pair, 280);
HOLLOWAVE_CLAP_LAYOUT(clap_plugin_audio_ports_t, 16, 8);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_audio_ports_t, get, 8);

HOLLOWAVE_CLAP_LAYOUT(clap_host_params_t, 24, 8);
HOLLOWAVE_CLAP_OFFSET(clap_host_params_t, clear, 8);
HOLLOWAVE_CLAP_OFFSET(clap_host_params_t, request_flush, 16);

// The union members all start at 8, whatever the width of unsigned long.
HOLLOWAVE_CLAP_LAYOUT(clap_window_t, 16, 8);
HOLLOWAVE_CLAP_OFFSET(clap_window_t, x11, 8);
HOLLOWAVE_CLAP_OFFSET(clap_window_t, win32, 8);

// Three one-byte bools and one byte of padding come before the first ratio number at 4.
HOLLOWAVE_CLAP_LAYOUT(clap_gui_resize_hints_t, 12, 4);
HOLLOWAVE_CLAP_OFFSET(clap_gui_resize_hints_t, can_resize_vertically, 1);
HOLLOWAVE_CLAP_OFFSET(clap_gui_resize_hints_t, preserve_aspect_ratio, 2);
HOLLOWAVE_CLAP_OFFSET(clap_gui_resize_hints_t, aspect_ratio_width, 4);
HOLLOWAVE_CLAP_OFFSET(clap_gui_resize_hints_t, aspect_ratio_height, 8);

// Fifteen function pointers, 15 * 8 = 120. Many share a signature, so a swapped pair would still
// compile elsewhere; these offsets catch it.
HOLLOWAVE_CLAP_LAYOUT(clap_plugin_gui_t, 120, 8);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_gui_t, get_preferred_api, 8);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_gui_t, create, 16);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_gui_t, destroy, 24);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_gui_t, set_scale, 32);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_gui_t, get_size, 40);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_gui_t, can_resize, 48);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_gui_t, get_resize_hints, 56);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_gui_t, adjust_size, 64);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_gui_t, set_size, 72);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_gui_t, set_parent, 80);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_gui_t, set_transient, 88);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_gui_t, suggest_title, 96);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_gui_t, show, 104);
HOLLOWAVE_CLAP_OFFSET(clap_plugin_gui_t, hide, 112);

HOLLOWAVE_CLAP_LAYOUT(clap_host_gui_t, 40, 8);
HOLLOWAVE_CLAP_OFFSET(clap_host_gui_t, request_resize, 8);
HOLLOWAVE_CLAP_OFFSET(clap_host_gui_t, request_show, 16);
HOLLOWAVE_CLAP_OFFSET(clap_host_gui_t, request_hide, 24);
HOLLOWAVE_CLAP_OFFSET(clap_host_gui_t, closed, 32);

HOLLOWAVE_CLAP_LAYOUT(clap_plugin_timer_support_t, 8, 8);
HOLLOWAVE_CLAP_LAYOUT(clap_host_timer_support_t, 16, 8);
HOLLOWAVE_CLAP_OFFSET(clap_host_timer_support_t, unregister_timer, 8);
HOLLOWAVE_CLAP_LAYOUT(clap_plugin_posix_fd_support_t, 8, 8);
HOLLOWAVE_CLAP_LAYOUT(clap_host_posix_fd_support_t, 24, 8);
HOLLOWAVE_CLAP_OFFSET(clap_host_posix_fd_support_t, modify_fd, 8);
HOLLOWAVE_CLAP_OFFSET(clap_host_posix_fd_support_t, unregister_fd, 16);

#undef HOLLOWAVE_CLAP_LAYOUT
#undef HOLLOWAVE_CLAP_OFFSET
