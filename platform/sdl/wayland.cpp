// Frames sent to a window of SDL's Wayland driver in shared-memory buffers of our own, past SDL.
//
// SDL 2.26's Wayland driver has no software window framebuffer: its window
// surface is drawn through an OpenGL renderer, which without a GPU costs
// many times the frame itself. So, as frames go to an X11 window with
// XPutImage, they go here straight to the window's wl_surface. Everything
// of ours lives on a private event queue, which SDL's own reading of the
// connection fills and only we dispatch. libdecor (SDL's title bar where the
// compositor draws none) keeps its own sub-surfaces around this one, sized
// from the window's size; SDL keeps setting the surface's buffer scale or
// viewport for that size in pixels, which is the size our buffers have.
#include "wayland.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

namespace {

// One shared-memory buffer the compositor reads the window's picture from.
struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false;  // attached, and not yet given back by the compositor
    // Rows in which it differs from the picture (first > last: none).
    int first = 0;
    int last = -1;
};

struct Presenter {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    wl_event_queue* queue = nullptr;
    wl_shm* shm = nullptr;
    SDL_Surface* picture = nullptr;  // the window's picture as the game last made it
    void* memory = MAP_FAILED;       // both buffers' pixels
    std::size_t memoryBytes = 0;
    Buffer buffers[2];
    // Rows changed since the last frame sent (first > last: none).
    int first = 0;
    int last = -1;
};

Presenter p;

// Called by libwayland for each global of the compositor, during start's roundtrip.
void onGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, wl_shm_interface.name) == 0 && p.shm == nullptr) {
        p.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
}

// Called by libwayland when the compositor withdraws a global: wl_shm never goes.
void onGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener = {onGlobal, onGlobalRemoved};

// Called by libwayland, from our queue (settle, readWhatCame): the compositor gave the buffer back.
void onRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

const wl_buffer_listener bufferListener = {onRelease};

// Called by send and sendWaiting: rows first to last grow to take in rows from to to.
void widen(int& first, int& last, int from, int to) {
    if (first > last) {
        first = from;
        last = to;
    } else {
        first = std::min(first, from);
        last = std::max(last, to);
    }
}

// Called by image when the window's size changed, and by stop.
void dropBuffers() {
    for (Buffer& b : p.buffers) {
        if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
        b = Buffer{};
    }
    if (p.memory != MAP_FAILED) munmap(p.memory, p.memoryBytes);
    p.memory = MAP_FAILED;
    p.memoryBytes = 0;
    if (p.picture != nullptr) SDL_FreeSurface(p.picture);
    p.picture = nullptr;
    p.first = 0;
    p.last = -1;
}

// Called by image: the picture and two buffers of this size, black. False when they cannot be made.
bool makeBuffers(int width, int height) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = stride * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || stride > INT32_MAX || 2 * bytes > INT32_MAX) {
        return false;
    }
    p.picture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (p.picture == nullptr) {
        return false;
    }
    const int fd = memfd_create("snake3-frames", MFD_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    if (ftruncate(fd, static_cast<off_t>(2 * bytes)) != 0) {
        close(fd);
        return false;
    }
    p.memory = mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p.memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    p.memoryBytes = 2 * bytes;
    wl_shm_pool* pool = wl_shm_create_pool(p.shm, fd, static_cast<std::int32_t>(2 * bytes));
    close(fd);  // the compositor has its own
    for (int i = 0; i < 2; ++i) {
        Buffer& b = p.buffers[i];
        b.buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * bytes), width, height,
                                             static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
        b.pixels = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(p.memory) + i * bytes);
        wl_buffer_add_listener(b.buffer, &bufferListener, &b);
    }
    wl_shm_pool_destroy(pool);  // the buffers keep it
    return true;
}

// Called by send and settle: the changed rows go to a buffer the
// compositor does not hold, which is then shown; nothing happens while
// it holds both.
void sendWaiting() {
    if (p.first > p.last || p.picture == nullptr) {
        return;
    }
    Buffer* free = nullptr;
    for (Buffer& b : p.buffers) {
        if (!b.busy) free = &b;
    }
    if (free == nullptr) {
        return;  // settle sends the rows once one comes back
    }
    for (Buffer& b : p.buffers) {
        widen(b.first, b.last, p.first, p.last);
    }
    const std::size_t rowBytes = static_cast<std::size_t>(p.picture->w) * 4;
    for (int y = free->first; y <= free->last; ++y) {
        std::memcpy(free->pixels + static_cast<std::size_t>(y) * p.picture->w,
                    static_cast<const std::uint8_t*>(p.picture->pixels) + static_cast<std::size_t>(y) * p.picture->pitch,
                    rowBytes);
    }
    free->first = 0;
    free->last = -1;
    free->busy = true;
    wl_surface_attach(p.surface, free->buffer, 0, 0);
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(p.surface)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        wl_surface_damage_buffer(p.surface, 0, p.first, p.picture->w, p.last - p.first + 1);
    } else {
        wl_surface_damage(p.surface, 0, 0, INT32_MAX, INT32_MAX);
    }
    wl_surface_commit(p.surface);
    wl_display_flush(p.display);
    p.first = 0;
    p.last = -1;
}

}  // namespace

bool sdlwayland::start(wl_display* display, wl_surface* surface) {
    stop();
    if (display == nullptr || surface == nullptr) {
        return false;
    }
    p.display = display;
    p.surface = surface;
    p.queue = wl_display_create_queue(display);
    // The registry is made through a wrapper of the display on our queue,
    // so that none of its events can reach SDL's queue first.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_registry* registry = nullptr;
    if (p.queue != nullptr && wrapper != nullptr) {
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), p.queue);
        registry = wl_display_get_registry(wrapper);
    }
    if (wrapper != nullptr) wl_proxy_wrapper_destroy(wrapper);
    if (registry != nullptr) {
        wl_registry_add_listener(registry, &registryListener, nullptr);
        wl_display_roundtrip_queue(display, p.queue);
        wl_registry_destroy(registry);
    }
    if (p.shm == nullptr) {
        stop();
        return false;
    }
    return true;
}

void sdlwayland::stop() {
    dropBuffers();
    if (p.shm != nullptr) wl_shm_destroy(p.shm);
    if (p.queue != nullptr) wl_event_queue_destroy(p.queue);
    p = Presenter{};
}

bool sdlwayland::active() { return p.shm != nullptr; }

int sdlwayland::connection() { return p.display != nullptr ? wl_display_get_fd(p.display) : -1; }

SDL_Surface* sdlwayland::image(SDL_Window* window) {
    if (!active()) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(window, &width, &height);
    if (p.picture != nullptr && p.picture->w == width && p.picture->h == height) {
        return p.picture;
    }
    dropBuffers();
    if (!makeBuffers(width, height)) {
        dropBuffers();
        return nullptr;
    }
    return p.picture;
}

void sdlwayland::send(int firstRow, int lastRow) {
    if (p.picture == nullptr) {
        return;
    }
    widen(p.first, p.last, std::max(firstRow, 0), std::min(lastRow, p.picture->h - 1));
    sendWaiting();
}

void sdlwayland::settle() {
    if (!active()) {
        return;
    }
    wl_display_dispatch_queue_pending(p.display, p.queue);
    sendWaiting();
    wl_display_flush(p.display);
}

bool sdlwayland::readWhatCame() {
    if (!active()) {
        return true;
    }
    // The read protocol: nothing may wait in our queue before a read.
    while (wl_display_prepare_read_queue(p.display, p.queue) != 0) {
        wl_display_dispatch_queue_pending(p.display, p.queue);
    }
    if (wl_display_read_events(p.display) != 0) {
        return true;  // a broken connection: SDL's reading finds it
    }
    const int ours = wl_display_dispatch_queue_pending(p.display, p.queue);
    sendWaiting();
    // prepare_read succeeds only while SDL's own queue is empty.
    if (ours > 0 && wl_display_prepare_read(p.display) == 0) {
        wl_display_cancel_read(p.display);
        return false;
    }
    return true;
}
