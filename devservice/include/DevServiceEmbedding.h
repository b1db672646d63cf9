// For a library that links the DevService code (the devservice_core target)
// and hands out its root service under exports of its own, as the Relayer
// stand-in does: the root service, its start, the engine module it runs on,
// and its release. Programs never use this header: they load a service
// library and call its CreateDMService and ReleaseDMService.
#ifndef DEVSERVICE_EMBEDDING_H
#define DEVSERVICE_EMBEDDING_H

#include "DevService.h"
#include "ModemKit.h"

#include <string>

namespace devservice {

// A new root service on a new engine module that is not started yet; null
// when memory is exhausted.
IDMService *CreateRootService();
// Starts the root's module on the card's command port; true when the port
// could be opened at that speed (what CreateDMService requires).
bool StartRootService(IDMService *root, const std::string &port, int baud);
// The engine module the root runs on, for card commands the service itself
// does not send (Module_ExecuteCommand). Once the root is released the
// handle is refused by the engine (result MODULE_BAD_HANDLE).
MODULE_HANDLE RootServiceModule(IDMService *root);
// Releases a root made by CreateRootService, as ReleaseDMService does.
void ReleaseRootService(IDMService *root);

} // namespace devservice

#endif // DEVSERVICE_EMBEDDING_H
