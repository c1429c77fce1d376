// Before windows.h, which would bring the old Winsock.
#include <winsock2.h>

#include "channel.h"

#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace standin::channel {

namespace {

SOCKET line = INVALID_SOCKET;
std::mutex lock;
std::deque<nlohmann::json> arrived;
std::mutex sending;

void read_lines(HWND window, UINT message) {
  std::string buffer;
  char chunk[65536];
  for (;;) {
    int got = recv(line, chunk, sizeof(chunk), 0);
    if (got <= 0) break;
    buffer.append(chunk, static_cast<std::size_t>(got));
    std::size_t end;
    while ((end = buffer.find('\n')) != std::string::npos) {
      auto parsed = nlohmann::json::parse(buffer.substr(0, end), nullptr, false);
      buffer.erase(0, end + 1);
      if (parsed.is_discarded()) continue;
      {
        std::lock_guard guard(lock);
        arrived.push_back(std::move(parsed));
      }
      PostMessageW(window, message, 0, 0);
    }
  }
  // The mapper has gone, and with it the engine: as a browser process that ended.
  {
    std::lock_guard guard(lock);
    arrived.push_back({{"ereignis", "verbindung_weg"}});
  }
  PostMessageW(window, message, 0, 0);
}

}  // namespace

bool open(int port, HWND window, UINT message) {
  // A view made again after the browser process has gone speaks over the same line: the
  // mapper starts a new Chromium behind it.
  if (line != INVALID_SOCKET) return true;
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
  line = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (line == INVALID_SOCKET) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(line, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    closesocket(line);
    line = INVALID_SOCKET;
    return false;
  }
  std::thread(read_lines, window, message).detach();
  return true;
}

void send(const nlohmann::json& message) {
  if (line == INVALID_SOCKET) return;
  std::string text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard guard(sending);
  std::size_t done = 0;
  while (done < text.size()) {
    int sent = ::send(line, text.data() + done, static_cast<int>(text.size() - done), 0);
    if (sent <= 0) return;
    done += static_cast<std::size_t>(sent);
  }
}

std::optional<nlohmann::json> take() {
  std::lock_guard guard(lock);
  if (arrived.empty()) return std::nullopt;
  auto next = std::move(arrived.front());
  arrived.pop_front();
  return next;
}

}  // namespace standin::channel
