// The machine under every rig that runs the program on the real layers: a backend, the virtual
// host over it, whose save areas and work buffers are blocks of the dos layer's memory, and a
// recorder of every call the program makes to that host.
//
//   dos::Dos dos{{{'C', drive.path()}}, 'C'};
//   support::HostStack<> stack{dos, 'C', support::scriptEvents("Esc")};
//   shell::Shell shell{dos, stack.recorder};
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "dos/Dos.h"
#include "host/KeyScriptEvents.h"
#include "host/RecordingHost.h"
#include "host/VirtualHost.h"
#include "platform/HeadlessBackend.h"

namespace support {

// `Backend` plays the input (a headless backend on a key script's events, or a rig's own);
// `Recorder` is host::RecordingHost or a test's own kind of it. The members are built in order
// and refer to the ones before; the lifetime of `dos` exceeds the stack's.
template <typename Backend = platform::HeadlessBackend, typename Recorder = host::RecordingHost>
struct HostStack {
    // `hostDrive` is what A7h answers; the rest builds the backend.
    template <typename... BackendArgs>
    HostStack(dos::Dos& dos, char hostDrive, BackendArgs&&... backendArgs)
        : backend(std::forward<BackendArgs>(backendArgs)...),
          virtualHost(
              backend, [&dos](uint16_t segment) { return dos.memory(segment); }, hostDrive),
          recorder(virtualHost) {}
    HostStack(const HostStack&) = delete;
    HostStack& operator=(const HostStack&) = delete;

    Backend backend;
    host::VirtualHost virtualHost;
    Recorder recorder;
};

}  // namespace support
