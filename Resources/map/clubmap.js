// The club map page. The app hands it data only, as JSON arguments of the
// functions of window.clubMap, and answers its requests for tiles and
// pictures; club texts are set as text, never parsed as markup. A tap on a
// club's pin goes back to the app through the web channel.
'use strict';
(function () {
  const map = L.map('map', { zoomControl: true, worldCopyJump: true });
  map.setView([50, 10], 4);
  const pins = L.layerGroup().addTo(map);
  // The box of a marker; its point is the middle of the bottom edge.
  const kPinSize = [50, 70];
  let pinCanvas = null;
  const layers = {};
  let current = null;
  let device = null;
  let bridge = null;
  // The app's session (the map screen holding the page), sent back with
  // every report so that the app drops reports about an earlier screen's
  // pins; pinsShown counts the lists shown, so a list replaced before its
  // frames came is not reported as drawn.
  let session = 0;
  let pinsShown = 0;
  // The session of the screen whose pins are on the map: a tap on one is
  // reported with it.
  let pinsSession = 0;
  // The pins configure took off the map for a new screen ({ canvas } or
  // { markers }). A screen that shows the same list again (the app knows
  // it is the same) puts them back instead of sending and drawing thousands
  // anew; any other list drops them.
  let kept = null;

  function escaped(text) {
    return String(text).replace(/[&<>"']/g, (c) => '&#' + c.charCodeAt(0) + ';');
  }

  function element(tag, className) {
    const node = document.createElement(tag);
    if (className)
      node.className = className;
    return node;
  }

  // The pins of a result list, thousands of them, on one canvas of the
  // view's size (no margin around it to draw and copy): only those in the
  // view are drawn, each its marker picture
  // with its number of holes (as a 50 x 70 marker would show them, the
  // southern one on top), and a click on the map goes to the topmost pin
  // under it. While the map is dragged the canvas is drawn again once a
  // frame, so the pins coming into view show at once.
  const PinCanvas = L.Renderer.extend({
    options: { pane: 'markerPane', padding: 0 },

    // Add it to the map once `ready` has settled.
    initialize(list, onSelect) {
      L.Renderer.prototype.initialize.call(this);
      this._list = list;
      this._onSelect = onSelect;
      this._looks = {};
      this._shown = [];
      // Each distinct picture once; a picture that can't load leaves its
      // pins with their numbers only.
      const pictures = {};
      const names = new Set(list.map((pin) => pin.marker).filter((name) => name));
      this.ready = Promise.all(Array.from(names, (name) => {
        const picture = new Image();
        picture.src = 'pictures/' + encodeURIComponent(name) + '.png';
        return picture.decode().then(() => { pictures[name] = picture; }, () => {});
      })).then(() => {
        this._pictures = pictures;
      });
    },

    getEvents() {
      const events = L.Renderer.prototype.getEvents.call(this);
      events.click = this._click;
      events.mousemove = this._hover;
      events.move = this._moved;
      return events;
    },

    _moved() {
      if (this._moveFrame)
        return;
      this._moveFrame = requestAnimationFrame(() => {
        this._moveFrame = null;
        if (this._map)
          this._update();
      });
    },

    onRemove() {
      if (this._moveFrame)
        cancelAnimationFrame(this._moveFrame);
      this._moveFrame = null;
      this._map.getContainer().style.cursor = '';
      L.Renderer.prototype.onRemove.call(this);
    },

    count() {
      return this._list.length;
    },

    list() {
      return this._list;
    },

    _initContainer() {
      this._container = element('canvas', 'club-pins');
      this._ctx = this._container.getContext('2d');
    },

    // A canvas kept for a screen that shows the same list again keeps its
    // element, and with it the pins it drew.
    _destroyContainer() {
      this._container.remove();
      if (!this.keep)
        delete this._container;
    },

    // The view the pins were last drawn for.
    drawnView() {
      return this._drawnView;
    },

    _update() {
      if (this._map._animatingZoom && this._bounds)
        return;
      L.Renderer.prototype._update.call(this);
      const size = this._bounds.getSize();
      L.DomUtil.setPosition(this._container, this._bounds.min);
      this._container.style.width = size.x + 'px';
      this._container.style.height = size.y + 'px';
      this._draw();
    },

    // One picture per look (marker and number), drawn once at the screen's
    // resolution and then copied for every pin that has it.
    _look(pin, ratio) {
      const key = pin.marker + '|' + pin.label;
      let look = this._looks[key];
      if (look)
        return look;
      const canvas = new OffscreenCanvas(
        Math.ceil(kPinSize[0] * ratio), Math.ceil(kPinSize[1] * ratio));
      const ctx = canvas.getContext('2d');
      ctx.scale(ratio, ratio);
      const picture = this._pictures[pin.marker];
      if (picture)
        ctx.drawImage(picture, 0, 0, kPinSize[0], kPinSize[1]);
      ctx.font = 'bold 16px "Helvetica Neue", "Liberation Sans", sans-serif';
      ctx.fillStyle = '#fff';
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      ctx.fillText(pin.label, kPinSize[0] / 2, 22, 30);
      look = this._looks[key] = canvas.transferToImageBitmap();
      return look;
    },

    _draw() {
      const min = this._bounds.min;
      const max = this._bounds.max;
      const ratio = window.devicePixelRatio || 1;
      const size = this._bounds.getSize();
      // The same view of the same list as the canvas shows: nothing to draw
      // (a kept canvas back on the map where it was).
      const origin = this._map.getPixelOrigin();
      const key = [min.x, min.y, max.x, max.y, origin.x, origin.y, this._map.getZoom(), ratio].join(' ');
      if (key === this._drawnKey)
        return;
      if (this._ratio !== ratio) {
        this._ratio = ratio;
        this._looks = {};
      }
      // The top left corner of each pin's box in layer pixels.
      const shown = [];
      this._list.forEach((pin, index) => {
        const point = this._map.latLngToLayerPoint([pin.lat, pin.lng]);
        const x = Math.round(point.x) - kPinSize[0] / 2;
        const y = Math.round(point.y) - kPinSize[1];
        if (x < max.x && y < max.y && x + kPinSize[0] > min.x && y + kPinSize[1] > min.y)
          shown.push({ index, x, y });
      });
      shown.sort((a, b) => a.y - b.y || a.index - b.index);
      const width = Math.max(1, Math.round(size.x * ratio));
      const height = Math.max(1, Math.round(size.y * ratio));
      // Drawn off screen and handed to the page's canvas as one picture:
      // copying pictures one by one into a canvas of the page costs the
      // engine a hundred times more. A new size also clears the canvases.
      this._frame = this._frame || new OffscreenCanvas(width, height);
      this._frame.width = this._container.width = width;
      this._frame.height = this._container.height = height;
      const ctx = this._frame.getContext('2d');
      ctx.setTransform(ratio, 0, 0, ratio, -min.x * ratio, -min.y * ratio);
      for (const spot of shown)
        ctx.drawImage(this._look(this._list[spot.index], ratio), spot.x, spot.y, kPinSize[0], kPinSize[1]);
      const frame = this._frame.transferToImageBitmap();
      this._ctx.drawImage(frame, 0, 0);
      frame.close();
      this._shown = shown;
      this._drawnKey = key;
      this._drawnView = { center: this._map.getCenter(), zoom: this._map.getZoom() };
    },

    // The topmost pin whose box holds the layer point, or -1.
    pinAt(point) {
      for (let n = this._shown.length - 1; n >= 0; --n) {
        const spot = this._shown[n];
        if (point.x >= spot.x && point.x < spot.x + kPinSize[0] && point.y >= spot.y
          && point.y < spot.y + kPinSize[1])
          return spot.index;
      }
      return -1;
    },

    // Where the pin is drawn, as a point of the page, or null when it is
    // not drawn (out of view, or under other pins there).
    pinPoint(index) {
      const spot = this._shown.find((candidate) => candidate.index === index);
      if (!spot)
        return null;
      const layer = L.point(spot.x + kPinSize[0] / 2, spot.y + kPinSize[1] / 2);
      if (this.pinAt(layer) !== index)
        return null;
      const inMap = this._map.layerPointToContainerPoint(layer);
      const box = this._map.getContainer().getBoundingClientRect();
      return { x: box.left + inMap.x, y: box.top + inMap.y };
    },

    _click(event) {
      const index = this.pinAt(event.layerPoint);
      if (index >= 0)
        this._onSelect(index);
    },

    _hover(event) {
      this._map.getContainer().style.cursor = this.pinAt(event.layerPoint) >= 0 ? 'pointer' : '';
    },
  });

  function logoIcon(index) {
    const box = element('div', 'club-pin');
    const picture = element('img', 'marker');
    picture.src = 'pictures/Marker_white.png';
    box.appendChild(picture);
    const logo = element('img', 'logo');
    logo.onerror = () => logo.remove();
    logo.src = 'logo/' + index;
    box.appendChild(logo);
    return L.divIcon({ html: box, className: '', iconSize: [50, 70], iconAnchor: [25, 70] });
  }

  function callout(pin, index) {
    const box = element('div', 'club-callout');
    const picture = element('img');
    picture.onerror = () => picture.remove();
    picture.src = 'thumb/' + index;
    box.appendChild(picture);
    const texts = element('div');
    const title = element('div', 'title');
    title.textContent = pin.title;
    const subtitle = element('div', 'subtitle');
    subtitle.textContent = pin.subtitle;
    texts.appendChild(title);
    texts.appendChild(subtitle);
    box.appendChild(texts);
    return box;
  }

  function region(lat, lng, metres) {
    const dLat = metres / 2 / 111320;
    const dLng = dLat / Math.max(Math.cos(lat * Math.PI / 180), 0.01);
    return L.latLngBounds([lat - dLat, lng - dLng], [lat + dLat, lng + dLng]);
  }

  function clearPins() {
    ++pinsShown;
    pins.clearLayers();
    if (pinCanvas)
      map.removeLayer(pinCanvas);
    pinCanvas = null;
  }

  function selectPin(index) {
    if (bridge)
      bridge.pinSelected(pinsSession, index);
  }

  // Reports the pins drawn once two frames have shown them, unless other
  // pins came meanwhile.
  function reportDrawn(count) {
    const shown = pinsShown;
    const from = session;
    requestAnimationFrame(() => requestAnimationFrame(() => {
      if (bridge && shown === pinsShown)
        bridge.pinsDrawn(from, count);
    }));
  }

  // The result list's canvas on the map once its pictures are there.
  function addCanvas(layer) {
    layer.ready.then(() => {
      if (layer !== pinCanvas)
        return;
      map.addLayer(layer);
      reportDrawn(layer.count());
    });
  }

  window.clubMap = {
    setSession(number) {
      session = number;
    },
    // Starts the page afresh for a map screen: no pins, no position, no
    // callout, the whole of Europe, and the layers the app serves now.
    // layers: {"map": true, "satellite": false} (which the app serves);
    // attribution: the tile server's credit, as text.
    configure(attribution, available) {
      // A zoom the previous screen started ends now: a page out of sight
      // may not have finished it, and it would land after this screen's
      // view (and swallow it, since the map ignores a new view while it
      // zooms).
      if (map._animatingZoom)
        map._onZoomTransitionEnd();
      map.stop();
      map.closePopup();
      kept = pinCanvas ? { canvas: pinCanvas } : { markers: pins.getLayers() };
      if (pinCanvas)
        pinCanvas.keep = true;
      clearPins();
      if (device)
        map.removeLayer(device);
      device = null;
      if (current)
        map.removeLayer(current);
      current = null;
      for (const name of Object.keys(layers))
        delete layers[name];
      map.setView([50, 10], 4, { animate: false });
      for (const name of Object.keys(available)) {
        if (available[name])
          layers[name] = L.tileLayer('tiles/' + name + '/{z}/{x}/{y}.png',
            { maxZoom: 19, attribution: escaped(attribution) });
      }
      map.attributionControl.setPrefix(false);
    },
    setLayer(name) {
      const next = layers[name] || layers.map;
      if (!next || next === current)
        return;
      if (current)
        map.removeLayer(current);
      current = next.addTo(map);
    },
    // mode 0: one club with a callout; 1: markers by number of holes;
    // 2: markers with the club's logo. Gives the number of pins.
    showPins(list, mode) {
      clearPins();
      kept = null;
      pinsSession = session;
      if (mode === 1) {
        pinCanvas = new PinCanvas(list, selectPin);
        addCanvas(pinCanvas);
        return list.length;
      }
      const markers = list.map((pin, index) => {
        let marker;
        if (mode === 0) {
          marker = L.marker([pin.lat, pin.lng]).bindPopup(callout(pin, index));
          marker.on('add', () => marker.getElement() && marker.getElement().classList.add('drop'));
        } else {
          marker = L.marker([pin.lat, pin.lng], { icon: logoIcon(index) });
          marker.on('click', () => selectPin(index));
        }
        return marker;
      });
      // All at once, one layout of the map.
      markers.forEach((marker) => pins.addLayer(marker));
      reportDrawn(list.length);
      return list.length;
    },
    // The list the last showPins showed, again: the pins configure took
    // off the map go back on it (those still on it stay). Gives the number
    // of pins.
    showKeptPins() {
      pinsSession = session;
      if (kept) {
        const back = kept;
        kept = null;
        clearPins();
        if (back.canvas) {
          // The kept canvas, back where it was drawn: the screen fits the
          // same list to the same view, so its pixels stand as they are
          // (drawing thousands of pins again is what a second open cost).
          // It lays itself out anew for any other view.
          pinCanvas = back.canvas;
          pinCanvas.keep = false;
          const view = pinCanvas.drawnView();
          if (view)
            map.setView(view.center, view.zoom, { animate: false });
          addCanvas(pinCanvas);
          return pinCanvas.count();
        }
        back.markers.forEach((marker) => pins.addLayer(marker));
      }
      const count = pinCanvas ? pinCanvas.count() : pins.getLayers().length;
      if (pinCanvas)
        addCanvas(pinCanvas);
      else
        reportDrawn(count);
      return count;
    },
    showPosition(lat, lng) {
      if (!device)
        device = L.circleMarker([lat, lng], { radius: 7, color: '#fff', weight: 2, fillColor: '#007aff', fillOpacity: 1 }).addTo(map);
      else
        device.setLatLng([lat, lng]);
    },
    // A square of `metres` around the point.
    showRegion(lat, lng, metres, animate) {
      map.fitBounds(region(lat, lng, metres), { animate: animate });
    },
    // The span in degrees around the point.
    showSpan(lat, lng, degrees, animate) {
      map.fitBounds([[lat - degrees / 2, lng - degrees / 2], [lat + degrees / 2, lng + degrees / 2]], { animate: animate });
    },
    fitPins(list) {
      if (list.length === 1)
        map.setView([list[0].lat, list[0].lng], 12);
      else if (list.length > 1)
        map.fitBounds(list.map((pin) => [pin.lat, pin.lng]), { paddingTopLeft: [30, 80], paddingBottomRight: [30, 20] });
    },
    state() {
      const shown = pinCanvas ? pinCanvas.count() : pins.getLayers().length;
      return { pins: shown, center: map.getCenter(), zoom: map.getZoom(),
        layer: current === layers.satellite ? 'satellite' : 'map' };
    },
    // Where a result list's pin is drawn: the middle of its marker as a
    // point of the page, or null when it is not in view or lies under
    // other pins there.
    pinPoint(index) {
      return pinCanvas ? pinCanvas.pinPoint(index) : null;
    },
  };

  new QWebChannel(qt.webChannelTransport, (channel) => {
    bridge = channel.objects.clubMapBridge;
    bridge.pageReady();
  });
})();
