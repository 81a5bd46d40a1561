// A desktop with other programs' windows, for window-list tests: installed
// in place of the window manager's client list; records activations.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/desktop.h"

namespace twtest {

class FakeDesktop : public tw::DesktopClients {
 public:
  // Installs a fake for the lifetime of the returned object.
  static std::shared_ptr<FakeDesktop> Install() {
    auto d = std::make_shared<FakeDesktop>();
    tw::setDesktopClientsOverride(d);
    return d;
  }
  ~FakeDesktop() override = default;

  // A window of another program; returns its id.
  uint32_t Add(const std::string& title, bool skipTaskList = false) {
    std::lock_guard g(m_);
    uint32_t id = nextId_++;
    clients_.push_back({id, false, 0, title, skipTaskList});
    return id;
  }
  // One of this program's windows as the window manager lists it.
  void AddOwn(HWND hwnd) {
    std::lock_guard g(m_);
    clients_.push_back({nextId_++, true, hwnd, "", false});
  }
  void Clear() {
    std::lock_guard g(m_);
    clients_.clear();
  }
  void SetPublished(bool published) {
    std::lock_guard g(m_);
    published_ = published;
  }
  std::vector<uint32_t> Activated() {
    std::lock_guard g(m_);
    return activated_;
  }
  int Lists() {
    std::lock_guard g(m_);
    return lists_;
  }

  bool list(std::vector<tw::DesktopClient>* out) override {
    std::lock_guard g(m_);
    ++lists_;
    if (!published_) return false;
    *out = clients_;
    return true;
  }
  bool activate(uint32_t id) override {
    std::lock_guard g(m_);
    activated_.push_back(id);
    return true;
  }

 private:
  std::mutex m_;
  std::vector<tw::DesktopClient> clients_;
  std::vector<uint32_t> activated_;
  uint32_t nextId_ = 0x400001;
  bool published_ = true;
  int lists_ = 0;
};

// Removes any installed fake.
inline void UninstallFakeDesktop() {
  tw::setDesktopClientsOverride(nullptr);
}

}  // namespace twtest
