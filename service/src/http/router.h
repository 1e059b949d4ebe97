#pragma once
// Routes keyed by method and path template ("/api/notes/{noteId}/links").
// At each segment a literal beats a placeholder, so "/api/notes/trash" wins
// over "/api/notes/{noteId}" whatever the order of registration.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::http {

using PathParams = std::map<std::string, std::string, std::less<>>;

template <class Handler>
class Router {
 public:
  struct Match {
    const Handler* handler = nullptr;  // null: the path exists, but not for this method
    std::string template_path;
    PathParams params;
    std::vector<std::string> allowed;  // methods the path answers
  };

  void add(std::string method, std::string_view path_template, Handler handler) {
    Node* node = &root_;
    for (const auto& seg : split(path_template)) {
      if (seg.size() > 2 && seg.front() == '{' && seg.back() == '}') {
        if (!node->param) {
          node->param = std::make_unique<Node>();
          node->param_name = seg.substr(1, seg.size() - 2);
        }
        node = node->param.get();
      } else {
        auto& child = node->literals[seg];
        if (!child) child = std::make_unique<Node>();
        node = child.get();
      }
    }
    node->template_path = std::string(path_template);
    node->handlers[std::move(method)] = std::move(handler);
  }

  // Nothing when no template matches the path; a match without a handler
  // when the path matches but not the method (405).
  std::optional<Match> find(std::string_view method, std::string_view path) const {
    const auto segments = split(path);
    PathParams params;
    const Node* node = walk(&root_, segments, 0, params);
    if (node == nullptr || node->handlers.empty()) return std::nullopt;
    Match m;
    m.template_path = node->template_path;
    m.params = std::move(params);
    for (const auto& [k, v] : node->handlers) m.allowed.push_back(k);
    if (auto it = node->handlers.find(std::string(method)); it != node->handlers.end()) {
      m.handler = &it->second;
    } else if (method == "HEAD") {
      if (auto get = node->handlers.find("GET"); get != node->handlers.end())
        m.handler = &get->second;
    }
    return m;
  }

  static std::vector<std::string> split(std::string_view path) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < path.size()) {
      if (path[i] == '/') {
        ++i;
        continue;
      }
      const auto next = path.find('/', i);
      out.emplace_back(path.substr(i, next == std::string_view::npos ? path.npos : next - i));
      if (next == std::string_view::npos) break;
      i = next;
    }
    return out;
  }

 private:
  struct Node {
    std::map<std::string, std::unique_ptr<Node>, std::less<>> literals;
    std::unique_ptr<Node> param;
    std::string param_name;
    std::string template_path;
    std::map<std::string, Handler, std::less<>> handlers;
  };

  // Depth first, literals before the placeholder, so a literal route wins
  // but a placeholder still answers when the literal branch dead-ends.
  static const Node* walk(const Node* node, const std::vector<std::string>& segs, std::size_t i,
                          PathParams& params) {
    if (i == segs.size()) return node->handlers.empty() ? nullptr : node;
    if (auto it = node->literals.find(segs[i]); it != node->literals.end()) {
      if (const Node* found = walk(it->second.get(), segs, i + 1, params)) return found;
    }
    if (node->param) {
      std::string decoded;
      if (!decode_segment(segs[i], decoded)) return nullptr;
      params[node->param_name] = decoded;
      if (const Node* found = walk(node->param.get(), segs, i + 1, params)) return found;
      params.erase(node->param_name);
    }
    return nullptr;
  }

  static bool decode_segment(std::string_view seg, std::string& out);

  Node root_;
};

bool decode_path_segment(std::string_view seg, std::string& out);

template <class Handler>
bool Router<Handler>::decode_segment(std::string_view seg, std::string& out) {
  return decode_path_segment(seg, out);
}

}  // namespace qv::http
