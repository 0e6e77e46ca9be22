// Snapshots kept in the browser (IndexedDB): the automatic one the page
// resumes from, and the quick slots. Each record is a machine state's bytes
// (a .VokLVE file's in records kept by earlier versions).
const DbName = 'vokemu';
const StoreName = 'snapshots';

let opening = null;

function openDb() {
  if (!opening) {
    opening = new Promise((resolve, reject) => {
      const request = indexedDB.open(DbName, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(StoreName);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }
  return opening;
}

export async function putSnapshot(key, bytes) {
  const db = await openDb();
  return new Promise((resolve, reject) => {
    const tx = db.transaction(StoreName, 'readwrite');
    tx.objectStore(StoreName).put({ bytes, saved: Date.now() }, key);
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    // Sent at once: a page being hidden or closed may not get another task.
    if (tx.commit) tx.commit();
  });
}

export async function getSnapshot(key) {
  const db = await openDb();
  return new Promise((resolve, reject) => {
    const request = db.transaction(StoreName, 'readonly').objectStore(StoreName).get(key);
    request.onsuccess = () => resolve(request.result || null);
    request.onerror = () => reject(request.error);
  });
}

export async function deleteSnapshot(key) {
  const db = await openDb();
  return new Promise((resolve, reject) => {
    const tx = db.transaction(StoreName, 'readwrite');
    tx.objectStore(StoreName).delete(key);
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
  });
}
