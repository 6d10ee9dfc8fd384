/*
 * Answers each request at once from the text of its URL alone, with status 200 and no network, so
 * a test gets the same map every time and can read how many requests were made.
 */
#pragma once

// A map service in memory for the window tests: bounds a quarter of the asked extent
// wider on every side, a picture of one colour, a vintage and a place name.

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QSize>
#include <charconv>
#include <string>

#include "platform/http_client.h"

namespace qv {

class FakeMapClient : public platform::HttpClient {
 public:
  FakeMapClient(QSize pictureSize, QColor colour) : size_(pictureSize), colour_(colour) {}

  platform::HttpResponse Fetch(const platform::HttpRequest& request) override {
    platform::HttpResponse r;
    r.outcome = platform::HttpOutcome::Answered;
    r.status = 200;
    const std::string& u = request.url;
    // Tested first, so a URL that also holds mapArea= still gets the picture, in the constructor's
    // size whatever size the URL asks for.
    if (u.find("fmt=png") != std::string::npos) {
      QImage picture(size_, QImage::Format_RGB32);
      picture.fill(colour_);
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      picture.save(&buffer, "PNG");
      r.body = bytes.toStdString();
    } else if (u.find("mapArea=") != std::string::npos) {
      double b[4] = {};
      const char* at = u.c_str() + u.find("mapArea=") + 8;
      const char* end = u.c_str() + u.size();
      // Each number ends where parsing stops, and the + 1 steps over the single separator; the
      // order is south, west, north, east.
      for (double& v : b) at = std::from_chars(at, end, v).ptr + 1;
      // For 10,20,14,28 dy is 1 and dx is 2, so the answer is 9,18,15,30.
      const double dy = (b[2] - b[0]) / 4, dx = (b[3] - b[1]) / 4;
      auto text = [](double v) {
        char buffer[32];
        // to_chars ignores the locale, so the decimal sign stays a point.
        return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
      };
      r.body = "<M><SouthLatitude>" + text(b[0] - dy) + "</SouthLatitude><WestLongitude>" +
               text(b[1] - dx) + "</WestLongitude><NorthLatitude>" + text(b[2] + dy) +
               "</NorthLatitude><EastLongitude>" + text(b[3] + dx) +
               "</EastLongitude><Zoom>15</Zoom></M>";
    } else if (u.find("Metadata/Aerial") != std::string::npos) {
      r.body = "<V><VintageStart>2015-01-01</VintageStart></V>";
    } else {
      r.body = "<R><Name>Test place</Name></R>";
    }
    ++requests;
    return r;
  }
  int requests = 0;

 private:
  QSize size_;
  QColor colour_;
};

}  // namespace qv
