/* Lets Qtractor's engine start on machines without the kernel's ALSA sequencer (most CI
 * machines): preloaded, it answers every libasound call that takes a sequencer handle with a
 * sequencer of its own that has no other clients, never delivers an event and drops every event
 * sent to it. Audio, plug-ins, editors and JACK transport then work; MIDI does not. Calls that
 * only fill opaque info records stay with the real libasound.
 *
 * Types are left opaque (void *): the calling convention is all that matters here, and the
 * shim needs no libasound headers. */
#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define SHIM __attribute__((visibility("default")))

struct shim_seq {
    int pipe_fds[2]; /* the read end is the descriptor pollers wait on; nothing is ever written */
    int next_port;
};

SHIM int snd_seq_open(void **handle, const char *name, int streams, int mode)
{
    (void)name; (void)streams; (void)mode;
    struct shim_seq *seq = calloc(1, sizeof(*seq));
    if (seq == NULL)
        return -ENOMEM;
    if (pipe(seq->pipe_fds) != 0) {
        free(seq);
        return -errno;
    }
    *handle = seq;
    return 0;
}

SHIM int snd_seq_close(void *handle)
{
    struct shim_seq *seq = handle;
    if (seq == NULL)
        return 0;
    close(seq->pipe_fds[0]);
    close(seq->pipe_fds[1]);
    free(seq);
    return 0;
}

SHIM int snd_seq_client_id(void *handle) { (void)handle; return 128; }
SHIM int snd_seq_set_client_name(void *handle, const char *name) { (void)handle; (void)name; return 0; }

SHIM int snd_seq_poll_descriptors_count(void *handle, short events) { (void)handle; (void)events; return 1; }

SHIM int snd_seq_poll_descriptors(void *handle, struct pollfd *fds, unsigned int space, short events)
{
    struct shim_seq *seq = handle;
    if (space < 1)
        return 0;
    fds[0].fd = seq->pipe_fds[0];
    fds[0].events = events;
    fds[0].revents = 0;
    return 1;
}

SHIM int snd_seq_create_simple_port(void *handle, const char *name, unsigned int caps, unsigned int type)
{
    (void)name; (void)caps; (void)type;
    struct shim_seq *seq = handle;
    return seq->next_port++;
}

SHIM int snd_seq_delete_simple_port(void *handle, int port) { (void)handle; (void)port; return 0; }

/* Queues: one that exists and never moves. */
SHIM int snd_seq_alloc_queue(void *handle) { (void)handle; return 0; }
SHIM int snd_seq_free_queue(void *handle, int q) { (void)handle; (void)q; return 0; }
SHIM int snd_seq_control_queue(void *handle, int q, int type, int value, void *ev)
{
    (void)handle; (void)q; (void)type; (void)value; (void)ev;
    return 0;
}
SHIM int snd_seq_get_queue_status(void *handle, int q, void *status) { (void)handle; (void)q; (void)status; return 0; }
SHIM int snd_seq_get_queue_tempo(void *handle, int q, void *tempo) { (void)handle; (void)q; (void)tempo; return 0; }
SHIM int snd_seq_set_queue_tempo(void *handle, int q, void *tempo) { (void)handle; (void)q; (void)tempo; return 0; }
SHIM int snd_seq_set_queue_timer(void *handle, int q, void *timer) { (void)handle; (void)q; (void)timer; return 0; }

/* Events: nothing comes in, everything sent is dropped. */
SHIM int snd_seq_event_input(void *handle, void **ev) { (void)handle; *ev = NULL; return -EAGAIN; }
SHIM int snd_seq_event_input_pending(void *handle, int fetch) { (void)handle; (void)fetch; return 0; }
SHIM int snd_seq_event_output(void *handle, void *ev) { (void)handle; (void)ev; return 0; }
SHIM int snd_seq_event_output_direct(void *handle, void *ev) { (void)handle; (void)ev; return 0; }
SHIM int snd_seq_drain_output(void *handle) { (void)handle; return 0; }
SHIM int snd_seq_drop_input(void *handle) { (void)handle; return 0; }
SHIM int snd_seq_drop_output(void *handle) { (void)handle; return 0; }
SHIM int snd_seq_remove_events(void *handle, void *rmp) { (void)handle; (void)rmp; return 0; }

/* Queries: no other client, no other port, no subscriber. */
SHIM int snd_seq_query_next_client(void *handle, void *info) { (void)handle; (void)info; return -ENOENT; }
SHIM int snd_seq_query_next_port(void *handle, void *info) { (void)handle; (void)info; return -ENOENT; }
SHIM int snd_seq_query_port_subscribers(void *handle, void *subs) { (void)handle; (void)subs; return -ENOENT; }
SHIM int snd_seq_get_any_client_info(void *handle, int client, void *info)
{
    (void)handle; (void)client; (void)info;
    return -ENOENT;
}
SHIM int snd_seq_get_any_port_info(void *handle, int client, int port, void *info)
{
    (void)handle; (void)client; (void)port; (void)info;
    return -ENOENT;
}
SHIM int snd_seq_get_port_info(void *handle, int port, void *info) { (void)handle; (void)port; (void)info; return 0; }
SHIM int snd_seq_set_port_info(void *handle, int port, void *info) { (void)handle; (void)port; (void)info; return 0; }
SHIM int snd_seq_subscribe_port(void *handle, void *sub) { (void)handle; (void)sub; return 0; }
SHIM int snd_seq_unsubscribe_port(void *handle, void *sub) { (void)handle; (void)sub; return 0; }
