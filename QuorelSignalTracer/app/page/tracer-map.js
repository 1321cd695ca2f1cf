// The signal tracer's map: tiles from the template the program gives, numbered
// markers drawn on one canvas (a day's recording holds 86,400 of them, far too many
// for one DOM element each), and marker clicks reported back to the program.
'use strict';

var tracer = (function () {
  var kZoom = 16;
  var kRadius = 9;
  var kHitRadius = 12;
  var kFont = 'bold 9px sans-serif';

  var map = L.map('map', { zoomControl: true, attributionControl: false }).setView([0, 0], 2);
  var tileLayer = null;
  var markers = [];  // { title, lat, lng }, in the order they were added
  var style = { fill: '#1f6fd1', stroke: '#ffffff', text: '#ffffff' };
  var centred = false;
  var bridge = null;
  var drawPending = false;

  // One canvas over the map pane, redrawn after every move or change.
  var MarkerCanvas = L.Layer.extend({
    onAdd: function (m) {
      this._canvas = L.DomUtil.create('canvas', 'leaflet-zoom-hide');
      this._canvas.style.pointerEvents = 'none';
      m.getPane('overlayPane').appendChild(this._canvas);
      m.on('moveend zoomend resize viewreset', this.redraw, this);
      this.redraw();
    },
    onRemove: function (m) {
      m.off('moveend zoomend resize viewreset', this.redraw, this);
      L.DomUtil.remove(this._canvas);
    },
    redraw: function () {
      if (drawPending) return;
      drawPending = true;
      var self = this;
      L.Util.requestAnimFrame(function () { drawPending = false; self.draw(); });
    },
    draw: function () {
      var size = map.getSize();
      var canvas = this._canvas;
      canvas.width = size.x;
      canvas.height = size.y;
      L.DomUtil.setPosition(canvas, map.containerPointToLayerPoint([0, 0]));
      var ctx = canvas.getContext('2d');
      ctx.clearRect(0, 0, size.x, size.y);
      var bounds = map.getBounds().pad(0.05);
      var south = bounds.getSouth(), north = bounds.getNorth(), west = bounds.getWest(), east = bounds.getEast();
      ctx.font = kFont;
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      ctx.lineWidth = 1.5;
      for (var i = 0; i < markers.length; i++) {
        var mk = markers[i];
        if (mk.lat < south || mk.lat > north || mk.lng < west || mk.lng > east) continue;
        var p = map.latLngToContainerPoint([mk.lat, mk.lng]);
        ctx.beginPath();
        ctx.arc(p.x, p.y, kRadius, 0, 2 * Math.PI);
        ctx.fillStyle = style.fill;
        ctx.fill();
        ctx.strokeStyle = style.stroke;
        ctx.stroke();
        ctx.fillStyle = style.text;
        ctx.fillText(mk.title, p.x, p.y, 2 * kRadius - 2);
      }
    }
  });
  var layer = new MarkerCanvas();
  layer.addTo(map);

  // The top-most marker within reach of the click, if any.
  function markerAt(point) {
    for (var i = markers.length - 1; i >= 0; i--) {
      var p = map.latLngToContainerPoint([markers[i].lat, markers[i].lng]);
      if (p.distanceTo(point) <= kHitRadius) return markers[i];
    }
    return null;
  }

  // A clicked marker zooms the map in on itself, one level closer, then is reported.
  map.on('click', function (e) {
    var mk = markerAt(e.containerPoint);
    if (!mk) return;
    map.setView([mk.lat, mk.lng], Math.min(map.getZoom() + 1, map.getMaxZoom()), { animate: false });
    centred = true;
    layer.redraw();
    if (bridge) bridge.markerClicked(mk.title);
  });

  window.onerror = function (message) {
    if (bridge) bridge.pageError(String(message));
  };

  if (typeof qt !== 'undefined' && qt.webChannelTransport) {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      bridge = channel.objects.tracerBridge || null;
    });
  }

  function num(v) { return Number(v); }

  return {
    setTiles: function (template, satellite) {
      if (tileLayer) map.removeLayer(tileLayer);
      tileLayer = L.tileLayer(template, { maxZoom: 19, subdomains: 'abc' }).addTo(map);
      tileLayer.bringToBack();
      if (satellite) style = { fill: '#e03030', stroke: '#ffff66', text: '#ffffff' };
      return true;
    },
    addMarker: function (title, lat, lng) {
      markers.push({ title: String(title), lat: num(lat), lng: num(lng) });
      layer.redraw();
      return markers.length;
    },
    // Moves the first marker (the satellite map's only one).
    moveMarker: function (lat, lng) {
      if (markers.length > 0) {
        markers[0].lat = num(lat);
        markers[0].lng = num(lng);
        layer.redraw();
      }
      return markers.length;
    },
    panTo: function (lat, lng) {
      if (!centred) {
        map.setView([num(lat), num(lng)], kZoom, { animate: false });
        centred = true;
      } else {
        map.panTo([num(lat), num(lng)], { animate: false });
      }
      layer.redraw();
      return true;
    },
    clearMarkers: function () {
      markers = [];
      layer.redraw();
      return 0;
    },
    // What the page shows, as JSON text: count, zoom, centre and each marker's title and place.
    markerInfo: function () {
      var c = map.getCenter();
      return JSON.stringify({ count: markers.length, zoom: map.getZoom(), center: { lat: c.lat, lng: c.lng },
                              markers: markers });
    },
    // Where a marker is drawn in the view, as JSON text {x, y}; null when there is none.
    markerPoint: function (title) {
      for (var i = 0; i < markers.length; i++) {
        if (markers[i].title !== String(title)) continue;
        var p = map.latLngToContainerPoint([markers[i].lat, markers[i].lng]);
        var box = map.getContainer().getBoundingClientRect();
        return JSON.stringify({ x: box.left + p.x, y: box.top + p.y });
      }
      return null;
    }
  };
})();
