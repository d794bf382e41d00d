// The club map page. The app hands it data only, as JSON arguments of the
// functions of window.clubMap, and answers its requests for tiles and
// pictures; club texts are set as text, never parsed as markup. A tap on a
// club's pin goes back to the app through the web channel.
'use strict';
(function () {
  const map = L.map('map', { zoomControl: true, worldCopyJump: true });
  map.setView([50, 10], 4);
  const pins = L.layerGroup().addTo(map);
  const layers = {};
  let current = null;
  let device = null;
  let bridge = null;

  function escaped(text) {
    return String(text).replace(/[&<>"']/g, (c) => '&#' + c.charCodeAt(0) + ';');
  }

  function element(tag, className) {
    const node = document.createElement(tag);
    if (className)
      node.className = className;
    return node;
  }

  function holesIcon(pin) {
    const box = element('div', 'club-pin');
    if (pin.marker) {
      const picture = element('img', 'marker');
      picture.src = 'pictures/' + encodeURIComponent(pin.marker) + '.png';
      box.appendChild(picture);
    }
    const label = element('span', 'holes');
    label.textContent = pin.label;
    box.appendChild(label);
    return L.divIcon({ html: box, className: '', iconSize: [50, 70], iconAnchor: [25, 70] });
  }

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

  window.clubMap = {
    // layers: {"map": true, "satellite": false} (which the app serves);
    // attribution: the tile server's credit, as text.
    configure(attribution, available) {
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
      pins.clearLayers();
      const markers = list.map((pin, index) => {
        let marker;
        if (mode === 0) {
          marker = L.marker([pin.lat, pin.lng]).bindPopup(callout(pin, index));
          marker.on('add', () => marker.getElement() && marker.getElement().classList.add('drop'));
        } else {
          marker = L.marker([pin.lat, pin.lng], { icon: mode === 1 ? holesIcon(pin) : logoIcon(index) });
          marker.on('click', () => bridge && bridge.pinSelected(index));
        }
        return marker;
      });
      // All at once, one layout of the map.
      markers.forEach((marker) => pins.addLayer(marker));
      requestAnimationFrame(() => requestAnimationFrame(() => bridge && bridge.pinsDrawn(list.length)));
      return list.length;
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
      return { pins: pins.getLayers().length, center: map.getCenter(), zoom: map.getZoom(),
        layer: current === layers.satellite ? 'satellite' : 'map' };
    },
  };

  new QWebChannel(qt.webChannelTransport, (channel) => {
    bridge = channel.objects.clubMapBridge;
    bridge.pageReady();
  });
})();
