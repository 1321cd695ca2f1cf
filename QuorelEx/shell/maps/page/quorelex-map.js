// QuorelEx's map page: the receiver's track and markers over tiles from the template
// the program gives. The program calls the five functions at the end with one text:
// a command number, or a point line "fix,lat,lng,second,speed,power,h,m,s,year,month,day".
// Everything is drawn on one canvas: an hour of logged points must stay cheap.
'use strict';

var quorelMap = (function () {
  var kZoom = 15;
  var kFields = 12;
  var kTrackColour = '#ff00d0';
  var kMarkerStyle = {
    route: { fill: '#1f6fd1', radius: 4 },
    capture: { fill: '#e02020', radius: 8 },
    play: { fill: '#20b040', radius: 8 }
  };

  var map = L.map('map', { zoomControl: true, attributionControl: false }).setView([0, 0], 2);
  var tileLayer = null;
  var track = [];    // [lat, lng] in the order the points came
  var markers = [];  // { kind, lat, lng, second }
  var pendingCentre = null;
  var drawPending = false;

  var Overlay = L.Layer.extend({
    onAdd: function (m) {
      this._canvas = L.DomUtil.create('canvas', 'leaflet-zoom-hide');
      this._canvas.style.pointerEvents = 'none';
      m.getPane('overlayPane').appendChild(this._canvas);
      m.on('moveend zoomend resize viewreset', this.redraw, this);
      this.redraw();
    },
    redraw: function () {
      if (drawPending) return;
      drawPending = true;
      var self = this;
      L.Util.requestAnimFrame(function () { drawPending = false; applyCentre(); self.draw(); });
    },
    draw: function () {
      var size = map.getSize();
      var canvas = this._canvas;
      canvas.width = size.x;
      canvas.height = size.y;
      L.DomUtil.setPosition(canvas, map.containerPointToLayerPoint([0, 0]));
      var ctx = canvas.getContext('2d');
      ctx.clearRect(0, 0, size.x, size.y);
      if (track.length > 0) {
        ctx.strokeStyle = kTrackColour;
        ctx.lineWidth = 4;
        ctx.lineJoin = 'round';
        ctx.beginPath();
        for (var i = 0; i < track.length; i++) {
          var p = map.latLngToContainerPoint(track[i]);
          if (i === 0) ctx.moveTo(p.x, p.y); else ctx.lineTo(p.x, p.y);
        }
        ctx.stroke();
      }
      var bounds = map.getBounds().pad(0.05);
      for (var k = 0; k < markers.length; k++) {
        var mk = markers[k];
        if (!bounds.contains([mk.lat, mk.lng])) continue;
        var q = map.latLngToContainerPoint([mk.lat, mk.lng]);
        var style = kMarkerStyle[mk.kind];
        ctx.beginPath();
        ctx.arc(q.x, q.y, style.radius, 0, 2 * Math.PI);
        ctx.fillStyle = style.fill;
        ctx.fill();
        ctx.lineWidth = 1.5;
        ctx.strokeStyle = '#ffffff';
        ctx.stroke();
      }
    }
  });
  var overlay = new Overlay();
  overlay.addTo(map);

  // Centring waits for the next frame: a burst of points moves the map once.
  function applyCentre() {
    if (!pendingCentre) return;
    var c = pendingCentre;
    pendingCentre = null;
    if (map.getZoom() < kZoom) map.setView(c, kZoom, { animate: false });
    else map.panTo(c, { animate: false });
  }

  // The point line's values, or null when it is not one.
  function parse(line) {
    var f = String(line).split(',');
    if (f.length !== kFields) return null;
    var v = [];
    for (var i = 0; i < kFields; i++) {
      var n = Number(f[i]);
      if (f[i].trim() === '' || !isFinite(n)) return null;
      v.push(n);
    }
    if (Math.abs(v[1]) > 90 || Math.abs(v[2]) > 180) return null;
    return { fix: v[0], lat: v[1], lng: v[2], second: v[3] };
  }

  function removeMoving() {
    markers = markers.filter(function (m) { return m.kind === 'route'; });
  }

  function changed(centre) {
    if (centre) pendingCentre = centre;
    overlay.redraw();
  }

  return {
    setTiles: function (template) {
      if (tileLayer) map.removeLayer(tileLayer);
      tileLayer = L.tileLayer(String(template), { maxZoom: 19, subdomains: 'abc' }).addTo(map);
      tileLayer.bringToBack();
      return true;
    },
    command: function (text) {
      var t = String(text);
      if (t === '3') markers = [];
      else if (t === '6') track = [];
      else return 0;
      changed(null);
      return 1;
    },
    clearAll: function () {
      markers = [];
      track = [];
      changed(null);
      return 1;
    },
    route: function (line) {
      var p = parse(line);
      if (!p || p.fix !== 1) return 0;
      markers.push({ kind: 'route', lat: p.lat, lng: p.lng, second: p.second });
      track.push([p.lat, p.lng]);
      changed([p.lat, p.lng]);
      return 1;
    },
    capture: function (line) {
      var p = parse(line);
      if (!p) return 0;
      removeMoving();
      if (p.fix === 1) {
        markers.push({ kind: 'capture', lat: p.lat, lng: p.lng, second: p.second });
        track.push([p.lat, p.lng]);
        changed([p.lat, p.lng]);
      } else {
        changed(null);
      }
      return 1;
    },
    play: function (line) {
      var p = parse(line);
      if (!p) return 0;
      removeMoving();
      if (p.fix === 1) {
        markers.push({ kind: 'play', lat: p.lat, lng: p.lng, second: p.second });
        changed([p.lat, p.lng]);
      } else {
        changed(null);
      }
      return 1;
    },
    // What the page shows, as JSON text (a pending centre is applied first).
    info: function () {
      applyCentre();
      var c = map.getCenter();
      return JSON.stringify({ track: track, markers: markers, centre: { lat: c.lat, lng: c.lng },
                              zoom: map.getZoom() });
    },
    trackColour: kTrackColour
  };
})();

// The functions the program calls by name.
function command(text) { return quorelMap.command(text); }
function ClearAll(text) { return quorelMap.clearAll(text); }
function Drive_Route(line) { return quorelMap.route(line); }
function Update_Capture(line) { return quorelMap.capture(line); }
function Update_Play(line) { return quorelMap.play(line); }
