// Frames sent to a window of SDL's Wayland driver in shared-memory buffers of our own, past SDL.
//
// SDL 2.26's Wayland driver has no software window framebuffer: its window
// surface is drawn through an OpenGL renderer, which without a GPU costs
// many times the frame itself. So, as frames go to an X11 window with
// XPutImage, they go here straight to a surface of ours: a sub-surface that
// covers SDL's window surface and lets its input through. SDL keeps a frame
// callback on its own surface, re-armed at each one that fires, so that a
// frame committed there costs a second answer from the compositor, which
// SDL must read; a frame committed on the sub-surface costs none. SDL's
// surface holds a black buffer of the window's size, never written, which
// gives the window its size and its input area. Everything of ours lives on
// a private event queue, which SDL's own reading of the connection fills and
// only we dispatch. libdecor (SDL's title bar where the compositor draws
// none) keeps its own sub-surfaces around SDL's, whose changes show when
// SDL's surface is next committed: showAgain does that, and eventsRead
// twice more after it. Without a sub-compositor, frames go to SDL's surface
// itself.
#include "wayland.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

namespace {

// A rectangle of window pixels, edges included; empty when left > right.
struct Area {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool empty() const { return left > right || top > bottom; }

    // Grows to take in other.
    void widen(const Area& other) {
        if (other.empty()) {
            return;
        }
        if (empty()) {
            *this = other;
            return;
        }
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
};

// One shared-memory buffer the compositor reads the window's picture from.
struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false;  // attached, and not yet given back by the compositor
    Area stale;         // where it differs from the picture
};

struct Presenter {
    wl_display* display = nullptr;
    wl_surface* window = nullptr;  // SDL's surface
    wl_event_queue* queue = nullptr;
    wl_shm* shm = nullptr;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_surface* content = nullptr;  // ours, over SDL's (null: frames go to SDL's)
    wl_subsurface* subsurface = nullptr;
    wl_buffer* backdrop = nullptr;   // SDL's surface's buffer, under ours
    SDL_Surface* picture = nullptr;  // the window's picture as the game last made it
    void* memory = MAP_FAILED;       // the buffers' pixels
    std::size_t memoryBytes = 0;
    Buffer buffers[2];
    Area changed;  // since the last frame sent
    int followUps = 0;  // commits of SDL's surface still due after showAgain
};

Presenter presenter;

// Called by libwayland for each global of the compositor, during start's roundtrip.
void onGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    if (std::strcmp(interface, wl_shm_interface.name) == 0 && presenter.shm == nullptr) {
        presenter.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_compositor_interface.name) == 0 && presenter.compositor == nullptr) {
        // Version 4 brings damage in buffer pixels.
        presenter.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min<std::uint32_t>(version, 4)));
    } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0 && presenter.subcompositor == nullptr) {
        presenter.subcompositor =
            static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    }
}

// Called by libwayland when the compositor withdraws a global: wl_shm never goes.
void onGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener = {onGlobal, onGlobalRemoved};

// Called by libwayland, from our queue (settle, readWhatCame): the compositor gave the buffer back.
void onRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

const wl_buffer_listener bufferListener = {onRelease};

// Called by image when the window's size changed, and by stop.
void dropBuffers() {
    for (Buffer& b : presenter.buffers) {
        if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
        b = Buffer{};
    }
    if (presenter.backdrop != nullptr) wl_buffer_destroy(presenter.backdrop);
    presenter.backdrop = nullptr;
    if (presenter.memory != MAP_FAILED) munmap(presenter.memory, presenter.memoryBytes);
    presenter.memory = MAP_FAILED;
    presenter.memoryBytes = 0;
    if (presenter.picture != nullptr) SDL_FreeSurface(presenter.picture);
    presenter.picture = nullptr;
    presenter.changed = Area{};
}

// Called by image: the picture and two buffers of this size, black, and
// SDL's surface's black buffer under them. False when they cannot be made.
bool makeBuffers(int width, int height) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = stride * static_cast<std::size_t>(height);
    const std::size_t count = presenter.content != nullptr ? 3 : 2;
    if (width <= 0 || height <= 0 || stride > INT32_MAX || count * bytes > INT32_MAX) {
        return false;
    }
    presenter.picture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (presenter.picture == nullptr) {
        return false;
    }
    const int fd = memfd_create("snake3-frames", MFD_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The pages stay unmade until written: the backdrop's never are.
    if (ftruncate(fd, static_cast<off_t>(count * bytes)) != 0) {
        close(fd);
        return false;
    }
    presenter.memory = mmap(nullptr, count * bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (presenter.memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    presenter.memoryBytes = count * bytes;
    wl_shm_pool* pool = wl_shm_create_pool(presenter.shm, fd, static_cast<std::int32_t>(count * bytes));
    close(fd);  // the compositor has its own
    auto make = [&](std::size_t i) {
        return wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * bytes), width, height,
                                         static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    };
    for (std::size_t i = 0; i < 2; ++i) {
        Buffer& b = presenter.buffers[i];
        b.buffer = make(i);
        b.pixels = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(presenter.memory) + i * bytes);
        wl_buffer_add_listener(b.buffer, &bufferListener, &b);
    }
    if (presenter.content != nullptr) {
        // SDL's surface keeps it for as long as the size lasts; it is never
        // given back, so it needs no listener.
        presenter.backdrop = make(2);
        wl_surface_attach(presenter.window, presenter.backdrop, 0, 0);
        wl_surface_damage(presenter.window, 0, 0, INT32_MAX, INT32_MAX);
        wl_surface_commit(presenter.window);
    }
    wl_shm_pool_destroy(pool);  // the buffers keep it
    return true;
}

// Called by send, showAgain and settle: what changed goes to a buffer the
// compositor does not hold, which is then shown; nothing happens while it
// holds both.
void sendWaiting() {
    if (presenter.changed.empty() || presenter.picture == nullptr) {
        return;
    }
    Buffer* free = nullptr;
    for (Buffer& b : presenter.buffers) {
        if (!b.busy) free = &b;
    }
    if (free == nullptr) {
        return;  // settle sends it once one comes back
    }
    for (Buffer& b : presenter.buffers) {
        b.stale.widen(presenter.changed);
    }
    const Area& a = free->stale;
    const std::size_t width = static_cast<std::size_t>(presenter.picture->w);
    const std::size_t spanBytes = static_cast<std::size_t>(a.right - a.left + 1) * 4;
    for (int y = a.top; y <= a.bottom; ++y) {
        std::memcpy(free->pixels + static_cast<std::size_t>(y) * width + a.left,
                    static_cast<const std::uint8_t*>(presenter.picture->pixels) + static_cast<std::size_t>(y) * presenter.picture->pitch +
                        static_cast<std::size_t>(a.left) * 4,
                    spanBytes);
    }
    free->stale = Area{};
    free->busy = true;
    wl_surface* target = presenter.content != nullptr ? presenter.content : presenter.window;
    const Area& c = presenter.changed;
    wl_surface_attach(target, free->buffer, 0, 0);
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(target)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        wl_surface_damage_buffer(target, c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1);
    } else {
        wl_surface_damage(target, 0, 0, INT32_MAX, INT32_MAX);
    }
    wl_surface_commit(target);
    wl_display_flush(presenter.display);
    presenter.changed = Area{};
}

// Called by showAgain and eventsRead: SDL's surface is committed, and with
// it what libdecor last drew of the title bar.
void commitWindow() {
    wl_surface_commit(presenter.window);
    wl_display_flush(presenter.display);
}

}  // namespace

bool sdlwayland::start(wl_display* display, wl_surface* window) {
    stop();
    if (display == nullptr || window == nullptr) {
        return false;
    }
    presenter.display = display;
    presenter.window = window;
    presenter.queue = wl_display_create_queue(display);
    // The registry is made through a wrapper of the display on our queue,
    // so that none of its events can reach SDL's queue first.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_registry* registry = nullptr;
    if (presenter.queue != nullptr && wrapper != nullptr) {
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), presenter.queue);
        registry = wl_display_get_registry(wrapper);
    }
    if (wrapper != nullptr) wl_proxy_wrapper_destroy(wrapper);
    if (registry != nullptr) {
        wl_registry_add_listener(registry, &registryListener, nullptr);
        wl_display_roundtrip_queue(display, presenter.queue);
        wl_registry_destroy(registry);
    }
    if (presenter.shm == nullptr) {
        stop();
        return false;
    }
    if (presenter.compositor != nullptr && presenter.subcompositor != nullptr) {
        // Made from proxies on our queue, they are on it too.
        presenter.content = wl_compositor_create_surface(presenter.compositor);
        wl_region* none = wl_compositor_create_region(presenter.compositor);
        wl_surface_set_input_region(presenter.content, none);  // the pointer reaches SDL's surface
        wl_region_destroy(none);
        presenter.subsurface = wl_subcompositor_get_subsurface(presenter.subcompositor, presenter.content, presenter.window);
        wl_subsurface_set_desync(presenter.subsurface);  // our commits show at once
    }
    return true;
}

void sdlwayland::stop() {
    dropBuffers();
    if (presenter.subsurface != nullptr) wl_subsurface_destroy(presenter.subsurface);
    if (presenter.content != nullptr) wl_surface_destroy(presenter.content);
    if (presenter.subcompositor != nullptr) wl_subcompositor_destroy(presenter.subcompositor);
    if (presenter.compositor != nullptr) wl_compositor_destroy(presenter.compositor);
    if (presenter.shm != nullptr) wl_shm_destroy(presenter.shm);
    if (presenter.queue != nullptr) wl_event_queue_destroy(presenter.queue);
    presenter = Presenter{};
}

bool sdlwayland::active() { return presenter.shm != nullptr; }

int sdlwayland::connection() { return presenter.display != nullptr ? wl_display_get_fd(presenter.display) : -1; }

SDL_Surface* sdlwayland::image(SDL_Window* window) {
    if (!active()) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(window, &width, &height);
    if (presenter.picture != nullptr && presenter.picture->w == width && presenter.picture->h == height) {
        return presenter.picture;
    }
    dropBuffers();
    if (!makeBuffers(width, height)) {
        dropBuffers();
        return nullptr;
    }
    return presenter.picture;
}

void sdlwayland::send(int left, int top, int right, int bottom) {
    if (presenter.picture == nullptr) {
        return;
    }
    Area area{std::max(left, 0), std::max(top, 0), std::min(right, presenter.picture->w - 1), std::min(bottom, presenter.picture->h - 1)};
    presenter.changed.widen(area);
    sendWaiting();
}

void sdlwayland::showAgain() {
    if (presenter.picture == nullptr) {
        return;
    }
    presenter.changed = Area{0, 0, presenter.picture->w - 1, presenter.picture->h - 1};
    sendWaiting();
    if (presenter.content != nullptr) {
        commitWindow();
        presenter.followUps = 2;
    }
}

void sdlwayland::eventsRead() {
    if (presenter.followUps > 0 && presenter.content != nullptr) {
        --presenter.followUps;
        commitWindow();
    }
}

void sdlwayland::settle() {
    if (!active()) {
        return;
    }
    wl_display_dispatch_queue_pending(presenter.display, presenter.queue);
    sendWaiting();
    wl_display_flush(presenter.display);
}

bool sdlwayland::readWhatCame() {
    if (!active()) {
        return true;
    }
    // The read protocol: nothing may wait in our queue before a read.
    while (wl_display_prepare_read_queue(presenter.display, presenter.queue) != 0) {
        wl_display_dispatch_queue_pending(presenter.display, presenter.queue);
    }
    if (wl_display_read_events(presenter.display) != 0) {
        return true;  // a broken connection: SDL's reading finds it
    }
    const int ours = wl_display_dispatch_queue_pending(presenter.display, presenter.queue);
    sendWaiting();
    // prepare_read succeeds only while SDL's own queue is empty.
    if (ours > 0 && wl_display_prepare_read(presenter.display) == 0) {
        wl_display_cancel_read(presenter.display);
        return false;
    }
    return true;
}
